/*
 * Turns the text of a level file into a checked LevelContent, or into one fault message and no
 * content. load() reads the file and hands its text to parse(), which runs the read functions in
 * turn over a single Reader that remembers the first fault. Their order matters: items are checked
 * against the categories, bins against the pieces, and targets against the pieces, the categories
 * and the item count. The parsed document stays inside the content, because the rule getters look
 * their values up in it by path each time they are called. Those getters report no faults and
 * simply fall back, since readRules has already bounded the numbers and patterns.
 */
#include "levels/level_content.h"

#include <rapidjson/document.h>
#include <rapidjson/error/en.h>

#include <cmath>
#include <cstdio>
#include <set>

#include "engine/base/files.h"
#include "engine/base/log.h"
#include "levels/level_parts.h"

using rapidjson::Value;
using twig::Vec2;

// Defined here so that the header needs no rapidjson. It owns the document that findPath returns
// pointers into, so those pointers last only as long as the content does.
struct LevelContent::Rules {
    rapidjson::Document doc;
};

namespace {

// The ranges of what a file may say. A field is 1136 x 640 design points: a position ten times as
// far out is no picture anyone sees, and far larger ones turn into infinities once they are floats.
constexpr double kCoordinate = 10000;
constexpr int kMaxItems = 1000;
constexpr int kMaxTag = 100000;
constexpr int kMaxZ = 10000;
// Also the limit for the two parts of an anchor, in readPieces.
constexpr double kMaxScale = 10;
constexpr size_t kMaxPoints = 1000;

// Collects the first fault; every reader below returns a default once one is found, so the
// parse runs to its end without branching on each field.
struct Reader {
    // Empty means no fault so far; parse() decides on this alone whether the content is returned.
    std::string error;

    // Later messages are dropped because they are often consequences of the first: a missing
    // "tag", for example, reads as 0 and then also makes the category bad.
    void fail(const std::string& what) {
        if (error.empty()) error = what;
    }

    // A value that is not an object counts as one without the key, so callers may pass list
    // entries unchecked. A key whose value is null does count as present and fails the type test
    // of the reader that asked for it.
    const Value* member(const Value& obj, const char* key, bool required) {
        if (obj.IsObject()) {
            auto it = obj.FindMember(key);
            if (it != obj.MemberEnd()) return &it->value;
        }
        if (required) fail(std::string("\"") + key + "\" is missing");
        return nullptr;
    }

    // Both limits are allowed values. A wrong type or range is a fault even for an optional key;
    // only absence yields the fallback quietly. The fallback itself is not tested against the
    // range.
    int integer(const Value& obj, const char* key, bool required, int lo, int hi, int fallback = 0) {
        const Value* v = member(obj, key, required);
        if (!v) return fallback;
        // A number written as 3.0 is a double to rapidjson and is refused here as well.
        if (!v->IsInt()) {
            fail(std::string("\"") + key + "\" is not a whole number");
            return fallback;
        }
        if (v->GetInt() < lo || v->GetInt() > hi) {
            fail(std::string("\"") + key + "\" is outside " + std::to_string(lo) + " to " +
                 std::to_string(hi));
            return fallback;
        }
        return v->GetInt();
    }

    // Above zero and at most hi (scales), or within -hi to hi.
    float number(const Value& obj, const char* key, bool required, double hi, bool positive,
                 float fallback = 0) {
        const Value* v = member(obj, key, required);
        if (!v) return fallback;
        if (!v->IsNumber()) {
            fail(std::string("\"") + key + "\" is not a number");
            return fallback;
        }
        double d = v->GetDouble();
        // Tested as a double, before narrowing: a value such as 1e300 is finite here but does not
        // fit in a float.
        if (!inRange(d, hi, positive)) {
            fail(std::string("\"") + key + "\" is outside its range");
            return fallback;
        }
        return float(d);
    }

    // With hi = 10, a positive number must lie above 0 and up to 10, so 0 fails; otherwise -10 to
    // 10 passes, both ends included. It is static so that readRules can test bare values that have
    // no key.
    static bool inRange(double d, double hi, bool positive) {
        return std::isfinite(d) && d <= hi && (positive ? d > 0 : d >= -hi);
    }

    // Presence is asked first, because number() alone could not tell an absent scale from its
    // fallback of 0. A bad scale yields a set optional, but the recorded fault discards the whole
    // content.
    std::optional<float> optionalScale(const Value& obj, const char* key) {
        if (!member(obj, key, false)) return std::nullopt;
        return number(obj, key, true, kMaxScale, true);
    }

    std::string text(const Value& obj, const char* key, bool required) {
        const Value* v = member(obj, key, required);
        if (!v) return {};
        if (!v->IsString()) {
            fail(std::string("\"") + key + "\" is not a text");
            return {};
        }
        // Built with the explicit length, since a JSON text may contain a zero character that
        // would otherwise cut it short.
        return {v->GetString(), v->GetStringLength()};
    }

    bool flag(const Value& obj, const char* key) {
        const Value* v = member(obj, key, false);
        if (!v) return false;
        if (!v->IsBool()) fail(std::string("\"") + key + "\" is not true or false");
        return v->IsBool() && v->GetBool();
    }

    // Takes the value itself rather than a key, for points that are entries of a list; `what` is
    // used only in the message. Both coordinates share the limit `hi`, which the anchor narrows to
    // kMaxScale.
    Vec2 point(const Value& v, const char* what, double hi = kCoordinate) {
        if (!v.IsArray() || v.Size() != 2 || !v[0].IsNumber() || !v[1].IsNumber()) {
            fail(std::string(what) + " is not a point [x, y]");
            return {};
        }
        double x = v[0].GetDouble(), y = v[1].GetDouble();
        if (!inRange(x, hi, false) || !inRange(y, hi, false)) {
            fail(std::string(what) + " is outside the field");
            return {};
        }
        return {float(x), float(y)};
    }

    Vec2 point(const Value& obj, const char* key, bool required) {
        const Value* v = member(obj, key, required);
        return v ? point(*v, (std::string("\"") + key + "\"").c_str()) : Vec2{};
    }

    // The result can be looped over without a test, because an absent or faulty list comes back as
    // an empty one. That empty value is static so that the returned reference stays valid after
    // the call. A list of exactly `most` entries passes.
    const Value& array(const Value& obj, const char* key, bool required, size_t most = kMaxPoints) {
        static const Value empty(rapidjson::kArrayType);
        const Value* v = member(obj, key, required);
        if (!v) return empty;
        if (!v->IsArray()) {
            fail(std::string("\"") + key + "\" is not a list");
            return empty;
        }
        if (v->Size() > most) {
            fail(std::string("\"") + key + "\" is too long");
            return empty;
        }
        return *v;
    }

    // A picture pattern: exactly one %d and no other '%', so that it reads the same whatever
    // formats it.
    void pattern(const std::string& format, const char* key) {
        patternOf(format, std::string("\"") + key + "\"");
    }
    // "item_%d.png" counts one number and passes. "%d_%d" counts two and fails after the loop, as
    // does a text without '%'. "%02d" and "%%" fail at once, because the character after the first
    // '%' is not 'd'.
    void patternOf(const std::string& format, const std::string& what) {
        int numbers = 0;
        for (size_t i = 0; i < format.size(); ++i) {
            if (format[i] != '%') continue;
            if (i + 1 < format.size() && format[i + 1] == 'd') {
                ++numbers;
                // Steps over the 'd', which belongs to the marker just counted.
                ++i;
            } else {
                fail(what + " may hold only one %d");
                return;
            }
        }
        if (numbers != 1) fail(what + " must hold one %d");
    }
};

// Walks down from "rules", one name per step. For "min_y.strip_1" the dot is at 5, so the first
// name is "min_y" and the next starts at 6; no further dot is found and "strip_1" is the last.
// Only objects can be entered, so a list entry has no path, and a key that itself contains a dot
// cannot be reached.
const Value* findPath(const Value& root, const std::string& path) {
    auto top = root.IsObject() ? root.FindMember("rules") : root.MemberEnd();
    const Value* v = root.IsObject() && top != root.MemberEnd() ? &top->value : nullptr;
    size_t start = 0;
    while (v && start <= path.size()) {
        size_t dot = path.find('.', start);
        std::string name = path.substr(start, dot == std::string::npos ? std::string::npos : dot - start);
        if (!v->IsObject()) return nullptr;
        auto it = v->FindMember(name.c_str());
        v = it == v->MemberEnd() ? nullptr : &it->value;
        // Must leave before the next line: npos + 1 wraps to 0 and would start the path over
        // again.
        if (dot == std::string::npos) break;
        start = dot + 1;
    }
    return v;
}

// Establishes what the item checks rest on: the ranges start at 1, do not overlap and leave no
// gap, so the last category's `last` is the number of items.
void readCategories(Reader& r, const Value& doc, LevelContent& c) {
    for (const Value& v : r.array(doc, "categories", true).GetArray()) {
        LevelCategory cat;
        cat.tag = r.integer(v, "tag", true, 1, kMaxTag);
        cat.first = r.integer(v, "first", true, 1, kMaxItems);
        cat.last = r.integer(v, "last", true, 1, kMaxItems);
        cat.targetScale = r.number(v, "target_scale", false, kMaxScale, true, 1.0f);
        if (cat.tag <= 0 || cat.first < 1 || cat.last < cat.first)
            r.fail("a category has a bad tag or range");
        // After a category 1 to 5 the next must start at 6. This compares with the category before
        // it, so it has to come before the push_back.
        if (!c.categories.empty() && cat.first != c.categories.back().last + 1)
            r.fail("the categories must follow one another without a gap");
        c.categories.push_back(cat);
    }
    if (c.categories.empty())
        r.fail("no categories");
    else if (c.categories.front().first != 1)
        r.fail("the first category must start at item 1");
}

// Runs only on categories without a fault, because the item count is taken from the last of them.
void readItems(Reader& r, const Value& doc, LevelContent& c) {
    int count = c.categories.empty() ? 0 : c.categories.back().last;
    if (count > kMaxItems) {
        r.fail("too many items");
        return;
    }
    // One entry more than there are items, so that an item number is its own index: 15 items make
    // 16 entries, with [0] left at its defaults.
    c.items.assign(size_t(count) + 1, {});
    std::set<int> seen;
    for (const Value& v : r.array(doc, "items", true).GetArray()) {
        LevelItem item;
        item.number = r.integer(v, "item", true, 1, kMaxItems);
        item.category = r.integer(v, "category", true, 1, kMaxItems);
        item.name = r.text(v, "name", false);
        // Has to come before the number is used as an index below. It also catches the 0 that
        // integer() returns for a missing or bad number.
        if (item.number < 1 || item.number > count) {
            r.fail("item " + std::to_string(item.number) + " is outside the categories");
            continue;
        }
        if (!seen.insert(item.number).second)
            r.fail("item " + std::to_string(item.number) + " is listed twice");
        // The bounds are tested first so that the index into the categories is valid. With ranges
        // 1 to 5 and 6 to 10, item 7 must say category 2; comparing addresses checks that both
        // ways lead to the same category.
        bool inRange = item.category >= 1 && item.category <= int(c.categories.size()) &&
                       c.categoryOf(item.number) == &c.categories[size_t(item.category - 1)];
        if (!inRange) r.fail("item " + std::to_string(item.number) + " is not in the range of its category");
        c.items[size_t(item.number)] = item;
    }
    // Numbers outside the range never enter the set and repeats do not enlarge it, so a size equal
    // to the count means that no item is missing.
    if (int(seen.size()) != count) r.fail("not every item from 1 to " + std::to_string(count) + " is listed");
}

void readPanel(Reader& r, const Value& doc, LevelContent& c) {
    const Value* panel = r.member(doc, "panel", false);
    if (!panel) return;
    c.panelFile = r.text(*panel, "file", false);
    // The position is required only when the panel has a strip picture to put there; a panel may
    // consist of item pictures alone.
    c.panelPos = r.point(*panel, "pos", !c.panelFile.empty());
    c.panelZ = r.integer(*panel, "z", false, -kMaxZ, kMaxZ);
    c.panelItemFormat = r.text(*panel, "item", true);
    r.pattern(c.panelItemFormat, "item");
    c.panelItemZ = r.integer(*panel, "item_z", false, -kMaxZ, kMaxZ);
    for (const Value& v : r.array(*panel, "slots", false).GetArray()) c.slots.push_back(r.point(v, "a slot"));
}

// The three scales stay unset when the file leaves them out, which keeps "not given" apart from a
// scale of 1.
void readDrag(Reader& r, const Value& doc, LevelContent& c) {
    const Value* drag = r.member(doc, "drag", true);
    if (!drag) return;
    c.dragFormat = r.text(*drag, "file", true);
    r.pattern(c.dragFormat, "file");
    c.pickupScale = r.optionalScale(*drag, "pickup_scale");
    c.landingScale = r.optionalScale(*drag, "landing_scale");
    c.returnScale = r.optionalScale(*drag, "return_scale");
}

// Must run before the bins, the targets and the cooldown and completion names, all of which are
// looked up among the pieces.
void readPieces(Reader& r, const Value& doc, LevelContent& c) {
    std::set<std::string> names;
    for (const Value& v : r.array(doc, "pieces", false).GetArray()) {
        LevelPiece p;
        p.name = r.text(v, "name", true);
        p.file = r.text(v, "file", true);
        p.pos = r.point(v, "pos", true);
        p.z = r.integer(v, "z", false, -kMaxZ, kMaxZ);
        p.tag = r.integer(v, "tag", false, -1, kMaxTag, -1);
        if (const Value* a = r.member(v, "anchor", false)) p.anchor = r.point(*a, "\"anchor\"", kMaxScale);
        p.hidden = r.flag(v, "hidden");
        p.early = r.flag(v, "early");
        p.parent = r.text(v, "parent", false);
        // Checked before this piece's own name goes into the set, so a piece cannot be its own
        // parent, and following parents always leads back to earlier pieces and never in a circle.
        if (!p.parent.empty() && !names.count(p.parent))
            r.fail("piece \"" + p.name + "\" names a parent made after it");
        // "panel" is reserved because the cooldown node uses that name for the panel strip. Unique
        // names matter because piece() returns the first match.
        if (p.name == "panel" || !names.insert(p.name).second)
            r.fail("piece name \"" + p.name + "\" is taken");
        c.pieces.push_back(std::move(p));
    }
}

// A bin written as a plain text, such as "board_left", is short for an object whose area and
// tag_of are both that piece.
void readBins(Reader& r, const Value& doc, LevelContent& c) {
    for (const Value& v : r.array(doc, "bins", true).GetArray()) {
        LevelBin bin;
        if (v.IsString()) {
            bin.area = bin.tagOf = v.GetString();
        } else {
            bin.area = r.text(v, "area", true);
            bin.tagOf = r.text(v, "tag_of", true);
        }
        const LevelPiece* area = c.piece(bin.area);
        const LevelPiece* holder = c.piece(bin.tagOf);
        if (!area || !holder)
            r.fail("bin \"" + bin.area + "\" is not a piece");
        else if (holder->tag < 0)
            r.fail("bin \"" + bin.area + "\" has no tag");
        c.bins.push_back(std::move(bin));
    }
}

void readTargets(Reader& r, const Value& doc, LevelContent& c) {
    // A fly level without targets (level 7) shows nothing new where the picture lands.
    const Value* t = r.member(doc, "targets", false);
    // Leaves the format empty, and pictures() then lists no target pictures.
    if (!t) return;
    c.targetFormat = r.text(*t, "file", true);
    r.pattern(c.targetFormat, "file");
    c.targetZ = r.integer(*t, "z", false, -kMaxZ, kMaxZ);
    for (const Value& v : r.array(*t, "parents", false).GetArray()) {
        std::string name = v.IsString() ? v.GetString() : "";
        if (!c.piece(name)) r.fail("a target parent is not a piece");
        c.targetParents.push_back(name);
    }
    // No parents at all is allowed; a partial list is not, because entries are matched to
    // categories by position.
    if (!c.targetParents.empty() && c.targetParents.size() != c.categories.size())
        r.fail("\"parents\" needs one piece per category");
    // Fills the unused [0], so that the point of item 1 lands at index 1.
    c.targetPos.push_back({});
    for (const Value& v : r.array(*t, "positions", true).GetArray())
        c.targetPos.push_back(r.point(v, "a target"));
    // The filler is taken off again: 15 points make 16 entries, and 16 - 1 matches 15 items. This
    // needs readItems to have run first.
    if (int(c.targetPos.size()) - 1 != c.itemCount()) r.fail("\"positions\" needs one point per item");
}

// The rules are free-form, but what the levels read from them is bounded here, once: every
// number within the field's range, every text with a '%' a picture pattern, and the few rules
// with a narrower meaning (a colour, a font size, scales) within theirs.
void readRules(Reader& r, const Value& doc) {
    const Value* rules = r.member(doc, "rules", false);
    if (!rules) return;
    if (!rules->IsObject()) {
        r.fail("\"rules\" is not an object");
        return;
    }
    if (const Value* label = r.member(*rules, "label", false)) {
        if (const Value* colour = r.member(*label, "colour", false)) {
            bool ok = colour->IsArray() && colour->Size() == 3;
            for (size_t i = 0; ok && i < 3; ++i)
                ok = (*colour)[rapidjson::SizeType(i)].IsInt() &&
                     (*colour)[rapidjson::SizeType(i)].GetInt() >= 0 &&
                     (*colour)[rapidjson::SizeType(i)].GetInt() <= 255;
            if (!ok) r.fail("\"colour\" needs three whole numbers from 0 to 255");
        }
        // Called only for the fault it may record. The value is dropped here and read again later
        // through ruleFloat.
        r.number(*label, "size", false, 200, true);
    }
    for (const char* scale : {"placed_scale", "drop_area_scale"})
        r.number(*rules, scale, false, kMaxScale, true);
    for (const Value& v : r.array(*rules, "scales", false).GetArray())
        if (!v.IsNumber() || !Reader::inRange(v.GetDouble(), kMaxScale, true))
            r.fail("\"scales\" holds a bad scale");
    // By hand rather than by recursion: a file may nest as deep as the parser lets it.
    std::vector<const Value*> todo{rules};
    // The pointers on this list stay valid because the document is not changed during the walk.
    // Only values are checked, not the names of members, and the walk ends at the first fault.
    while (!todo.empty() && r.error.empty()) {
        const Value* v = todo.back();
        todo.pop_back();
        if (v->IsObject()) {
            for (const auto& m : v->GetObject()) todo.push_back(&m.value);
        } else if (v->IsArray()) {
            for (const Value& e : v->GetArray()) todo.push_back(&e);
        } else if (v->IsNumber()) {
            if (!Reader::inRange(v->GetDouble(), kCoordinate, false))
                r.fail("a number in \"rules\" is outside its range");
        } else if (v->IsString()) {
            std::string text(v->GetString(), v->GetStringLength());
            // A text without '%', such as a font name, is free; one with '%' must pass the same
            // test as the picture patterns.
            if (text.find('%') != std::string::npos) r.patternOf(text, "a pattern in \"rules\"");
        }
    }
}

}  // namespace

// Constructor and destructor are defined here, where Rules is complete: the header only declares
// it, and a unique_ptr cannot delete an incomplete type.
LevelContent::LevelContent() = default;
LevelContent::~LevelContent() = default;

// Both ends of a range belong to it. The ranges of parsed content do not overlap, so the first
// match is the only one.
const LevelCategory* LevelContent::categoryOf(int item) const {
    for (const LevelCategory& cat : categories)
        if (item >= cat.first && item <= cat.last) return &cat;
    return nullptr;
}

int LevelContent::categoryTag(int item) const {
    const LevelCategory* cat = categoryOf(item);
    // 0 cannot be mistaken for a real category, since readCategories accepts tags from 1 up.
    return cat ? cat->tag : 0;
}

// The pointer leads into the `pieces` vector and would be invalid once that grows, so parse()
// looks pieces up only after readPieces has finished.
const LevelPiece* LevelContent::piece(const std::string& name) const {
    for (const LevelPiece& p : pieces)
        if (p.name == name) return &p;
    return nullptr;
}

// Content made without parse() has no rules_, hence the test here and in the getters below. A rule
// whose value is null counts as present.
bool LevelContent::hasRule(const std::string& path) const {
    return rules_ && findPath(rules_->doc, path) != nullptr;
}

float LevelContent::ruleFloat(const std::string& path, float fallback) const {
    const Value* v = rules_ ? findPath(rules_->doc, path) : nullptr;
    return v && v->IsNumber() ? float(v->GetDouble()) : fallback;
}

std::string LevelContent::ruleString(const std::string& path, const std::string& fallback) const {
    const Value* v = rules_ ? findPath(rules_->doc, path) : nullptr;
    return v && v->IsString() ? std::string(v->GetString(), v->GetStringLength()) : fallback;
}

// Entries that are not numbers are skipped, so [1, "a", 3] gives two floats, and a caller that
// needs a fixed count must check the size.
std::vector<float> LevelContent::ruleFloats(const std::string& path) const {
    std::vector<float> out;
    const Value* v = rules_ ? findPath(rules_->doc, path) : nullptr;
    if (v && v->IsArray())
        for (const Value& e : v->GetArray())
            if (e.IsNumber()) out.push_back(float(e.GetDouble()));
    return out;
}

// A list with one number or three gives nothing rather than a guess, and so does an absent rule,
// which ruleFloats returns as an empty list.
std::optional<Vec2> LevelContent::rulePoint(const std::string& path) const {
    std::vector<float> xy = ruleFloats(path);
    if (xy.size() != 2) return std::nullopt;
    return Vec2{xy[0], xy[1]};
}

// An entry that is not a pair of numbers is left out, which moves the later ones forward by one
// index.
std::vector<Vec2> LevelContent::rulePoints(const std::string& path) const {
    std::vector<Vec2> out;
    const Value* v = rules_ ? findPath(rules_->doc, path) : nullptr;
    if (v && v->IsArray())
        for (const Value& e : v->GetArray())
            if (e.IsArray() && e.Size() == 2 && e[0].IsNumber() && e[1].IsNumber())
                out.push_back({float(e[0].GetDouble()), float(e[1].GetDouble())});
    return out;
}

std::vector<std::string> LevelContent::ruleStrings(const std::string& path) const {
    std::vector<std::string> out;
    const Value* v = rules_ ? findPath(rules_->doc, path) : nullptr;
    if (v && v->IsArray())
        for (const Value& e : v->GetArray())
            if (e.IsString()) out.emplace_back(e.GetString(), e.GetStringLength());
    return out;
}

// Faults do not stop the reading, apart from a text that is not a JSON object; the result is
// judged once at the end. `error` may be null and is written only on failure.
std::shared_ptr<const LevelContent> LevelContent::parse(int level, const std::string& text,
                                                        std::string* error) {
    auto c = std::make_shared<LevelContent>();
    c->fileName = "level_" + std::to_string(level) + ".json";
    c->rules_ = std::make_unique<Rules>();
    rapidjson::Document& doc = c->rules_->doc;
    // The iterative parser keeps its state on the heap, so a deeply nested file cannot exhaust the
    // call stack. The strings are copied into the document, so `text` need not outlive this call.
    doc.Parse<rapidjson::kParseIterativeFlag>(text.data(), text.size());
    Reader r;
    if (doc.HasParseError()) {
        r.fail(std::string("not JSON (") + rapidjson::GetParseError_En(doc.GetParseError()) + " at byte " +
               std::to_string(doc.GetErrorOffset()) + ")");
    } else if (!doc.IsObject()) {
        r.fail("not a JSON object");
    } else {
        c->number = r.integer(doc, "level", true, 1, 99);
        // Catches a file copied or renamed without its number being changed: text with "level" 8
        // is refused when level 9 is asked for.
        if (c->number != level) r.fail("it is the file of level " + std::to_string(c->number));
        c->unlockKey = r.text(doc, "unlocks", true);
        std::string drop = r.text(doc, "drop", true);
        // "fly" sets nothing, because FlyToTarget is already the default of the field.
        if (drop == "stay")
            c->drop = DropStyle::StayWhereDropped;
        else if (drop != "fly")
            r.fail("\"drop\" must be \"fly\" or \"stay\"");
        if (const Value* bg = r.member(doc, "background", true)) {
            c->backgroundFile = r.text(*bg, "file", true);
            c->backgroundHidden = r.flag(*bg, "hidden");
        }
        readCategories(r, doc, *c);
        // Skipped after a fault, because the item count and category ranges can be relied on only
        // if all checks so far have passed.
        if (r.error.empty()) readItems(r, doc, *c);
        readPanel(r, doc, *c);
        readDrag(r, doc, *c);
        readPieces(r, doc, *c);
        readBins(r, doc, *c);
        readTargets(r, doc, *c);
        c->cooldownNode = r.text(doc, "cooldown", false);
        if (c->cooldownNode.empty()) c->cooldownNode = "panel";
        c->completionNode = r.text(doc, "completion", true);
        if (c->cooldownNode != "panel" && !c->piece(c->cooldownNode)) r.fail("\"cooldown\" is not a piece");
        if (!c->piece(c->completionNode)) r.fail("\"completion\" is not a piece");
        // This also applies when "cooldown" was left out and became "panel" above, so a level
        // without a panel strip has to name a piece for it.
        if (c->cooldownNode == "panel" && c->panelFile.empty())
            r.fail("\"cooldown\" names a panel the level lacks");
        if (c->backgroundFile.empty()) r.fail("no background picture");
        readRules(r, doc);
    }
    if (!r.error.empty()) {
        if (error) *error = r.error;
        // The partly filled content is released here together with its document; a caller never
        // sees it.
        return nullptr;
    }
    return c;
}

// The set recognises repeats while the vector keeps the order of first use. Empty names, such as
// that of an absent panel strip, are passed over.
std::vector<std::string> LevelContent::pictures() const {
    std::vector<std::string> files;
    std::set<std::string> seen;
    auto add = [&](const std::string& f) {
        if (!f.empty() && seen.insert(f).second) files.push_back(f);
    };
    add(backgroundFile);
    add(panelFile);
    // Panel and drag pictures alternate by item: item 1 in the panel, item 1 dragged, then item 2.
    for (int n = 1; n <= itemCount(); ++n) {
        add(level_parts::formatted(panelItemFormat, n));
        add(level_parts::formatted(dragFormat, n));
    }
    for (const LevelPiece& p : pieces) add(p.file);
    if (!targetFormat.empty())
        for (int n = 1; n <= itemCount(); ++n) add(level_parts::formatted(targetFormat, n));
    return files;
}

std::shared_ptr<const LevelContent> LevelContent::load(int level) {
    char name[32];
    // The longest int has 11 characters with its sign, so the name needs at most 6 + 11 + 5 plus
    // the closing zero, 23 of the 32 bytes.
    std::snprintf(name, sizeof name, "level_%d.json", level);
    std::optional<std::string> text = twig::Files::getInstance().readFile(name);
    if (!text) {
        twig::log("Level", "Level content %s: cannot be read; the level does not open", name);
        return nullptr;
    }
    std::string error;
    // Both ways of failing end in nullptr with one log line, so a caller has a single case to test
    // for.
    auto content = parse(level, *text, &error);
    if (!content) twig::log("Level", "Level content %s: %s; the level does not open", name, error.c_str());
    return content;
}
