// Texture atlases in the common text format: one or more pages (a picture each), each followed by
// its named regions.
//
//   Tiger.png                 <- page: the first line of a block after a blank line
//   size: 512,256
//   format: RGBA8888
//   filter: Linear,Linear
//   repeat: none
//   head                      <- region: any later line without a colon
//     rotate: false
//     xy: 2, 2
//     size: 120, 110
//     orig: 120, 110
//     offset: 0, 0
//     index: -1
//
// The newer spelling ("bounds: x,y,w,h", "offsets: x,y,w,h", "rotate: 90") reads as well.
// A region stored with rotate true lies turned 90 degrees counter-clockwise in its page (its top
// edge along the page's left side); "size" is always the upright size.
//
// Pages keep only the picture's name: the texture is looked up when drawing, so an atlas can be
// read without a GL context and survives the texture cache being emptied.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "engine/base/ref.h"

namespace twig {

class Texture;

struct AtlasPage {
    std::string name;  // picture file as the atlas names it
    std::string path;  // where it was found (next to the atlas first, else on the search path)
    int width = 0, height = 0;
    std::string format = "RGBA8888";
    std::string minFilter = "Linear", magFilter = "Linear";
    std::string repeat = "none";
    bool premultiplied = false;  // read, but pages are always uploaded as straight alpha

    // The page's texture from the texture cache, loaded on first use. A picture that cannot be
    // loaded logs once and gives nullptr from then on.
    Texture* texture();

private:
    bool failed_ = false;
};

struct AtlasRegion {
    std::string name;
    AtlasPage* page = nullptr;
    int x = 0, y = 0;                           // top-left corner in the page, pixels
    int width = 0, height = 0;                  // upright size of the packed pixels
    int originalWidth = 0, originalHeight = 0;  // size before whitespace was stripped
    int offsetX = 0, offsetY = 0;               // packed pixels' place in the original, from its bottom-left
    int index = -1;
    bool rotate = false;
    // Texture coordinates of the packed rectangle in its page (v = 0 at the top).
    float u = 0, v = 0, u2 = 0, v2 = 0;
};

class Atlas : public Ref {
public:
    // Autoreleased; nullptr when the file is missing or unreadable (`error` says why).
    static Atlas* createFromFile(const std::string& atlasFile, std::string* error = nullptr);
    // dir is where the page pictures are looked for first ("" for the search path only).
    static Atlas* createFromText(const std::string& text, const std::string& dir,
                                 std::string* error = nullptr);

    const std::vector<std::unique_ptr<AtlasPage>>& getPages() const { return pages_; }
    const std::vector<std::unique_ptr<AtlasRegion>>& getRegions() const { return regions_; }
    // First region of that name, or nullptr.
    const AtlasRegion* findRegion(const std::string& name) const;

protected:
    Atlas() = default;
    ~Atlas() override = default;

private:
    bool parse(const std::string& text, const std::string& dir, std::string* error);
    std::vector<std::unique_ptr<AtlasPage>> pages_;
    std::vector<std::unique_ptr<AtlasRegion>> regions_;
};

}  // namespace twig
