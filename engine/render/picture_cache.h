// The picture cache: every picture file loaded once, on a texture page it shares with the scene's
// other pictures or on a texture of its own, from the everyday set or the sharp one.
#pragma once
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/base/types.h"
#include "engine/render/page_packer.h"
#include "engine/render/picture.h"
#include "engine/render/picture_extent.h"
#include "engine/render/picture_loader.h"

namespace twig {

class Texture;

// A picture as sprites show it: a place on a texture page it shares with other pictures, so that
// pictures drawn one after another go out in one draw call. Opaque backgrounds have a texture of
// their own (the whole of it).
struct PicturePlace {
    Texture* texture = nullptr;  // held by the cache
    Rect rect;                   // in texture pixels, origin top-left
    float scale = 1;             // texels a point takes: the picture shows rect.size / scale points
    bool opaque = false, uniform = false;
    Rgba8 uniformColor;    // premultiplied, when uniform
    PictureExtent extent;  // in texture pixels, inside rect
};

class PictureCache {
public:
    // Shared pages: a scene's page starts at kPageSide square (a small scene's left-over space
    // stays small) and grows, wider then taller, up to kMaxPageSide (what every GLES2 phone can
    // sample, and the GL's limit where that is less) before a second page is begun: a level's
    // pictures, its big see-through layers among them, then go out in a draw or two.
    static constexpr int kPageSide = 1024;
    static constexpr int kMaxPageSide = 2048;
    // Border around each picture on a page, filled with the picture's edge texels.
    static constexpr int kPagePadding = 2;
    // The biggest picture side put on a page (the loader borders pictures up to it).
    static constexpr int kMaxPagedSide = kMaxPageSide - 2 * kPagePadding;
    // Opaque pictures bigger than this on a side are backgrounds: drawn unblended under the rest
    // (most of them through a copy of the screen), they join no batch, and would fill a page.
    static constexpr int kMaxPagedOpaqueSide = 512;

    static PictureCache& getInstance();

    // Two sets of the same pictures: the everyday one, drawn a pixel a point, and the sharp one
    // in kSharpFolder, drawn at twice the size for screens where a point covers more than 1.5
    // device pixels. A sharp picture shows at the size in points of its everyday twin.
    static constexpr const char* kSharpFolder = "2x/";
    static constexpr float kSharpFromPixelsPerPoint = 1.5f;
    // Texels a point takes in the set for that screen scale: 1 or 2.
    static int pictureSetFor(float pixelsPerPoint) {
        return pixelsPerPoint > kSharpFromPixelsPerPoint ? 2 : 1;
    }
    // Chooses the set once, from the screen's scale (device pixels a point covers); a change
    // lets go of every picture cached.
    void choosePictureSet(float pixelsPerPoint);
    int getPictureSet() const { return pictureSet_; }
    // Loads a PNG found on the search path once and keeps it (its sharp twin where the sharp
    // set is chosen and has it, unless it is bigger than the GL takes); a missing or broken file logs a
    // line and returns nullptr (the sprite stays empty), again on every call.
    Texture* getTexture(const std::string& file);
    // The same for sprites: the picture on a shared page. The frame stays valid while the cache
    // keeps it (until dropUnusedTextures finds its texture unused, or dropAllTextures).
    const PicturePlace* getPicture(const std::string& file);
    // Pictures loaded from now on start new pages (a new scene is being built).
    void closePages();
    // Has the loader thread decode these pictures ahead (for the scene that comes next), urgent
    // ones before anything queued. What no scene has taken by the end of the scene after the one
    // asking is let go of.
    void prefetch(const std::vector<std::string>& files, bool urgent = false);
    // Puts one picture the loader thread has decoded on its page (or texture) now, ahead of the
    // frame that first shows it: that frame then uploads nothing. False when it is not decoded
    // yet (nothing done: the frame that shows it decodes it) or is already on a page of the scene.
    bool makeIfDecoded(const std::string& file);
    // Off, prefetch does nothing: every picture is decoded on the game thread when first used
    // (what loading ahead saves is measured so).
    void setLoadingAhead(bool on) { loadingAhead_ = on; }
    // Pictures the game thread decoded itself (none was ready).
    uint64_t getDecodedOnGameThread() const;
    // Off, every sprite picture gets a texture of its own (what a page saves is measured so).
    void setSharedPages(bool on) { sharedPages_ = on; }
    size_t getPageCount() const { return pages_.size(); }
    Texture* findTexture(const std::string& file) const;
    void dropAllTextures();
    // Lets go of the pictures nothing else holds (the scene that used them has gone); a page
    // goes when none of its pictures is shown.
    void dropUnusedTextures();
    size_t getTextureCount() const { return textures_.size(); }
    // GPU bytes of the cached pictures.
    size_t getBytes() const;

private:
    struct Page {
        Texture* texture;  // its size is the packer's, which grows
        PagePacker packer;
        // Closed when a scene is made: its pictures start a page of their own, so a page tends
        // to hold one scene's pictures and goes when that scene does.
        bool open = true;
    };
    // Places a picture on the page, its texture grown as far as the place needs; false when it
    // would not fit even so (or the texture cannot grow), the page as it was.
    bool placeGrowing(Page& page, int w, int h, int& x, int& y);
    int maxPageSide();
    bool onClosedPage(const PicturePlace& frame) const;
    std::optional<PicturePlace> putOnPage(const std::string& file, const PreparedPicture& picture);
    // The file a picture is read from in the chosen set, and the texels a point takes in it.
    struct Source {
        std::string file;
        float scale = 1;
    };
    Source sourceOf(const std::string& file);
    // Reads a picture from its source in the chosen set; the everyday twin when the sharp one
    // is missing or bigger than the GL takes.
    PreparedPicture loadChosen(const std::string& file, PictureLoader::Shape shape, Source& source);
    // What the texture of a picture of its own is made again from.
    static void rememberFile(Texture* t, const std::string& file, PictureLoader::Shape shape,
                             const PreparedPicture& p);
    PictureLoader::Shape pictureShape() const;
    // Whether a prepared picture goes on a page (else it has a texture of its own).
    static bool sharesAPage(const PreparedPicture& p);

    std::map<std::string, Texture*> textures_;
    std::map<std::string, PicturePlace> frames_;
    std::vector<Page> pages_;
    bool sharedPages_ = true, loadingAhead_ = true;
    int maxPageSide_ = 0;  // asked of the GL once
    int pictureSet_ = 1;
    // Whether the sharp set has a picture, by name, for the resource source of that generation.
    std::map<std::string, bool> sharpTwins_;
    uint64_t sharpTwinsGeneration_ = 0;
    uint64_t scenesEnded_ = 0;
    std::set<const Texture*> madeForNewScene_;  // since closePages
};

}  // namespace twig
