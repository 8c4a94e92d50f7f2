/*
 * Reads a text atlas into pages and named regions and hands out page textures on demand.
 * createFromFile loads the text and passes it to createFromText, which runs parse once over the
 * lines. A small state machine there decides whether a line names a page, names a region or sets a
 * value on the one that is open. Each region is closed by the next name, a blank line or the end
 * of the text, and its texture coordinates are worked out at that moment. A bad value ends the
 * parse and the whole atlas is dropped, so callers see a complete atlas or nullptr.
 */
#include "engine/skeleton/atlas.h"

#include <cstdlib>
#include <filesystem>
#include <sstream>

#include "engine/base/files.h"
#include "engine/render/texture.h"

namespace fs = std::filesystem;

namespace twig {

namespace {

// Also strips the carriage return that getline leaves on lines ending in CR LF. Text that is all
// blanks gives "".
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r\n");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r\n");
    return s.substr(a, b - a + 1);
}

// An empty piece between two commas is kept as "", which toInt then refuses. A single trailing
// comma adds no piece, so "2, 3," still counts as two values.
std::vector<std::string> splitValues(const std::string& s) {
    std::vector<std::string> out;
    std::stringstream ss(s);
    std::string item;
    while (std::getline(ss, item, ',')) out.push_back(trim(item));
    return out;
}

// Leaves out untouched on failure. The whole text must be a number, so "12px" fails at the 'p'.
// The limit of a million either way keeps sums such as x + width well inside an int.
bool toInt(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    if (*end != '\0' || v < -1000000 || v > 1000000) return false;
    out = int(v);
    return true;
}

// Reads "a, b[, c, d]" into n ints.
bool readInts(const std::string& value, int* out, size_t n) {
    auto parts = splitValues(value);
    // The count must match exactly. If a later piece is bad, the earlier ones have already been
    // written to out, so callers must not use it after false.
    if (parts.size() != n) return false;
    for (size_t i = 0; i < n; ++i)
        if (!toInt(parts[i], out[i])) return false;
    return true;
}

}  // namespace

Texture* AtlasPage::texture() {
    if (failed_) return nullptr;
    auto& cache = PictureCache::getInstance();
    // The cache is asked each time instead of keeping the pointer here, because a stored pointer
    // would dangle once the cache is emptied.
    if (Texture* t = cache.findTexture(path)) return t;
    Texture* t = cache.getTexture(path);  // logs the reason itself
    // Remembered for the life of the page, so a missing picture is not looked for again on each
    // draw.
    if (!t) failed_ = true;
    return t;
}

Atlas* Atlas::createFromFile(const std::string& atlasFile, std::string* error) {
    auto& fu = Files::getInstance();
    auto file = fu.openFile(atlasFile);
    if (!file) {
        if (error) *error = "atlas file not found: " + atlasFile;
        return nullptr;
    }
    std::string text;
    if (!file->readAll(text)) {
        if (error) *error = "cannot read atlas file " + atlasFile;
        return nullptr;
    }
    return createFromText(text, resourceFolderOf(atlasFile), error);
}

Atlas* Atlas::createFromText(const std::string& text, const std::string& dir, std::string* error) {
    auto* atlas = new Atlas();
    if (!atlas->parse(text, dir, error)) {
        delete atlas;
        return nullptr;
    }
    return atlas;
}

// Linear search in file order. The result belongs to the atlas and stays valid while the atlas
// lives, since each region is allocated on its own.
const AtlasRegion* Atlas::findRegion(const std::string& name) const {
    for (auto& r : regions_)
        if (r->name == name) return r.get();
    return nullptr;
}

bool Atlas::parse(const std::string& text, const std::string& dir, std::string* error) {
    // Returns false so that a check can report and leave in one statement.
    auto fail = [&](int line, const std::string& why) {
        if (error) *error = "atlas line " + std::to_string(line) + ": " + why;
        return false;
    };
    std::stringstream in(text);
    std::string raw;
    AtlasPage* page = nullptr;
    AtlasRegion* region = nullptr;
    bool blockStart = true;  // the next name line opens a page
    bool hasOrig = false;
    int lineNo = 0;

    // Closes the open region, and does nothing when there is none. It has to wait for the region's
    // last key, because rotate, xy and size may come in any order.
    auto finishRegion = [&]() {
        if (!region) return;
        if (!hasOrig) {
            region->originalWidth = region->width;
            region->originalHeight = region->height;
        }
        float pw = float(page->width), ph = float(page->height);
        // A turned region takes up its height across the page and its width down it. With rotate
        // true, xy 2,2 and size 120,110 on a 512 by 256 page it covers 110 by 120 pixels, so u2 =
        // 112/512 and v2 = 122/256.
        int packedW = region->rotate ? region->height : region->width;
        int packedH = region->rotate ? region->width : region->height;
        region->u = region->x / pw;
        region->v = region->y / ph;
        region->u2 = (region->x + packedW) / pw;
        region->v2 = (region->y + packedH) / ph;
        region = nullptr;
    };

    while (std::getline(in, raw)) {
        ++lineNo;
        std::string line = trim(raw);
        if (line.empty()) {
            finishRegion();
            blockStart = true;
            continue;
        }
        // The first colon splits key from value, so a page or region name cannot contain one,
        // while a value can.
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            finishRegion();
            if (blockStart) {
                auto p = std::make_unique<AtlasPage>();
                p->name = line;
                std::string beside = (fs::path(dir) / line).string();
                // The bare name is kept when no file lies beside the atlas, which leaves the
                // search to the texture cache.
                p->path = (!dir.empty() && Files::getInstance().exists(beside)) ? beside : line;
                page = p.get();
                pages_.push_back(std::move(p));
                blockStart = false;
            } else {
                auto r = std::make_unique<AtlasRegion>();
                r->name = line;
                r->page = page;
                // Raw pointers to the open page and region stay good while the vectors grow,
                // because the vectors hold unique_ptrs and not the objects themselves.
                region = r.get();
                regions_.push_back(std::move(r));
                hasOrig = false;
            }
            continue;
        }
        if (!page) return fail(lineNo, "a value before the first page");
        std::string key = trim(line.substr(0, colon));
        std::string value = trim(line.substr(colon + 1));
        int v[4];
        if (!region) {
            if (key == "size") {
                if (!readInts(value, v, 2) || v[0] <= 0 || v[1] <= 0) return fail(lineNo, "bad page size");
                page->width = v[0];
                page->height = v[1];
            } else if (key == "format") {
                page->format = value;
            } else if (key == "filter") {
                auto parts = splitValues(value);
                if (parts.size() != 2) return fail(lineNo, "bad filter");
                page->minFilter = parts[0];
                page->magFilter = parts[1];
            } else if (key == "repeat") {
                page->repeat = value;
            } else if (key == "pma") {
                page->premultiplied = value == "true";
            }
            // Other page keys (scale, ...) change nothing here.
            continue;
        }
        // Just the quarter turn that finishRegion can lay out is accepted. Another angle, such as
        // 270, is an error, because its picture would be drawn wrongly.
        if (key == "rotate") {
            if (value == "true" || value == "90")
                region->rotate = true;
            else if (value == "false" || value == "0")
                region->rotate = false;
            else
                return fail(lineNo, "unsupported rotate: " + value);
        } else if (key == "xy") {
            if (!readInts(value, v, 2)) return fail(lineNo, "bad xy");
            region->x = v[0];
            region->y = v[1];
        } else if (key == "size") {
            if (!readInts(value, v, 2) || v[0] < 0 || v[1] < 0) return fail(lineNo, "bad region size");
            region->width = v[0];
            region->height = v[1];
        } else if (key == "bounds") {
            if (!readInts(value, v, 4) || v[2] < 0 || v[3] < 0) return fail(lineNo, "bad bounds");
            region->x = v[0];
            region->y = v[1];
            region->width = v[2];
            region->height = v[3];
        } else if (key == "orig") {
            if (!readInts(value, v, 2)) return fail(lineNo, "bad orig");
            region->originalWidth = v[0];
            region->originalHeight = v[1];
            // Stops finishRegion from replacing the original size with the packed one.
            hasOrig = true;
        } else if (key == "offset") {
            if (!readInts(value, v, 2)) return fail(lineNo, "bad offset");
            region->offsetX = v[0];
            region->offsetY = v[1];
        } else if (key == "offsets") {
            if (!readInts(value, v, 4)) return fail(lineNo, "bad offsets");
            region->offsetX = v[0];
            region->offsetY = v[1];
            region->originalWidth = v[2];
            region->originalHeight = v[3];
            hasOrig = true;
        } else if (key == "index") {
            if (!toInt(value, region->index)) return fail(lineNo, "bad index");
        }
        // Coordinates are divided by the page size, so it has to be known before a region's keys
        // are read.
        if (page->width <= 0 || page->height <= 0) return fail(lineNo, "page " + page->name + " has no size");
    }
    finishRegion();
    if (pages_.empty()) return fail(lineNo, "no page");
    for (auto& p : pages_)
        if (p->width <= 0 || p->height <= 0) return fail(lineNo, "page " + p->name + " has no size");
    for (auto& r : regions_) {
        // The slack of 0.0001 is less than a pixel on pages under 10000 pixels: on a 512 wide
        // page, a region ending at 513 gives 1.00195 and is refused.
        if (r->x < 0 || r->y < 0 || r->u2 > 1.0001f || r->v2 > 1.0001f)
            return fail(lineNo, "region " + r->name + " lies outside its page");
    }
    return true;
}

}  // namespace twig
