// The game reads its files through one layer, so a phone's packaged assets can stand in for the
// folders. Here an in-memory pack (what an asset manager offers: open by name, size, read whole)
// replaces the resources folder, and the splash, the menu and a level load from it alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>

#include "engine/base/files.h"
#include "engine/particles/particle_system.h"
#include "engine/render/texture.h"
#include "engine/scene/engine.h"
#include "levels/level_one.h"
#include "screens/main_scrren.h"
#include "screens/splash_screen.h"
#include "tests/support/files.h"
#include "tests/support/game_driver.h"

using namespace twig;
using pw_test::GameDriver;
using pw_test::readFile;
namespace fs = std::filesystem;

namespace {

// Files held in memory by name, like the assets of a phone package; records every name asked for.
class PackedAssets : public ResourceSource {
public:
    void add(const std::string& name, std::string bytes) { files_[name] = std::move(bytes); }
    // Takes only the files directly in the folder and keys them by bare file name; subfolders are
    // skipped. A name with a folder in it has to be given to add() directly.
    void addFolder(const fs::path& dir) {
        for (auto& e : fs::directory_iterator(dir))
            if (e.is_regular_file()) add(e.path().filename().string(), readFile(e.path()));
    }
    // Notes the name before looking it up, so names that miss are recorded too. The returned Asset
    // refers to the bytes inside files_ without copying them: the pack must outlive the file, and
    // adding the same name again would change what an open file reads.
    std::unique_ptr<ResourceFile> open(const std::string& name) const override {
        asked.insert(name);
        auto it = files_.find(name);
        if (it == files_.end()) return nullptr;
        struct Asset : ResourceFile {
            const std::string& bytes;
            explicit Asset(const std::string& b) : bytes(b) {}
            size_t size() const override { return bytes.size(); }
            bool readAll(std::string& out) override {
                out = bytes;
                return true;
            }
        };
        return std::make_unique<Asset>(it->second);
    }
    // Mutable because open() is const yet has to record each request.
    mutable std::set<std::string> asked;

private:
    std::map<std::string, std::string> files_;
};

// The length is compared first because n.size() - suffix.size() is unsigned and would wrap round
// for a name shorter than the suffix.
bool anyEndsWith(const std::set<std::string>& names, const std::string& suffix) {
    for (auto& n : names)
        if (n.size() >= suffix.size() && n.compare(n.size() - suffix.size(), suffix.size(), suffix) == 0)
            return true;
    return false;
}

// The order matters: the pack becomes the source first, then the engine is reset and the audio
// ended, and only then does a scene start, so what it loads has to be asked of the pack.
TEST(PackedAssets, SplashMenuAndLevelLoadEveryKindOfFileFromThePackAlone) {
    GameDriver g;
    auto pack = std::make_shared<PackedAssets>();
    pack->addFolder(PW_TEST_RESOURCES);
    pack->add("fonts/Label.ttf", readFile("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"));
    Files::getInstance().setResourceSource(pack);
    Engine::getInstance().reset();  // nothing loaded from the folder stays in the caches
    AudioEngine::getInstance().end();
    // Forgets earlier sound events, so the PreloadEffect events checked below come from this run.
    g.clearSounds();

    Engine::getInstance().replaceScene(SplashScreen::createScene());
    ASSERT_TRUE(g.advanceUntil([&] { return g.findLayer<Main_Scrren>() != nullptr; }, 5.0));
    g.advance(0.5);
    Engine::getInstance().replaceScene(Level_One::createScene());
    g.advance(1.5);

    EXPECT_FALSE(g.logContains("not found")) << "every name the game asked for is in the pack";
    // The log check alone would also pass if a kind of file was never requested, so each kind must
    // appear among the names asked for.
    for (const char* kind : {".png", ".mp3", ".atlas", ".json"})
        EXPECT_TRUE(anyEndsWith(pack->asked, kind)) << kind;
    EXPECT_TRUE(pack->asked.count("Level_1_Panel.png")) << "the level read its pictures from the pack";
    // One successful preload is enough to set this.
    bool decoded = false;
    for (auto& s : g.soundsOf(AudioEvent::PreloadEffect)) decoded = decoded || s.event.ok;
    EXPECT_TRUE(decoded) << "sounds decode from memory";

    // A particle file finds its picture in the pack; a label its font.
    ParticleSystem* confetti = ParticleSystem::create("Complete_Particle.plist");
    ASSERT_TRUE(confetti->isLoaded());
    EXPECT_TRUE(pack->asked.count("Particle_Confetti.png"));
    Texture* text = Texture::createWithText("Pebblewick", "fonts/Label.ttf", 32, Rgb8{255, 255, 255});
    ASSERT_NE(text, nullptr) << "a font read from memory renders";
    EXPECT_GT(text->getPixelsWide(), 60);
}

TEST(ResourceFiles, NamesResolveInTheSourceAndAbsolutePathsOnDisk) {
    // The process id keeps test processes running at the same time out of each other's folder.
    fs::path dir = fs::temp_directory_path() / ("pw-files-" + std::to_string(::getpid()));
    fs::create_directories(dir / "a" / "sub");
    fs::create_directories(dir / "b");
    // Each stream is a temporary that closes at the end of its statement, so the bytes are on disk
    // before anything reads them.
    std::ofstream(dir / "a" / "sub" / "x.txt") << "from a";
    std::ofstream(dir / "b" / "x.txt") << "from b";
    std::ofstream(dir / "b" / "sub.txt") << "beside";
    std::ofstream(dir / "secret.txt") << "outside";
    auto& files = Files::getInstance();
    // Files is a shared instance, so its source is saved before the search paths change and put
    // back at the end. The checks in between are EXPECTs, so a failed one still reaches the
    // restore and the cleanup.
    auto saved = files.getResourceSource();
    files.setSearchPaths({(dir / "a").string(), (dir / "b").string()});
    struct Case {
        std::string name;
        // No value means the name must not open, which keeps a refused name distinct from an empty
        // file.
        std::optional<std::string> bytes;
    };
    // "x.txt" is found through the second path, as a/ has it only under sub/. Both names with ".."
    // lead from a/ to secret.txt, which does exist, so they show that a relative name may not
    // climb out of the search paths, while the absolute path to the same file opens. "sub" exists
    // in a/ but is a folder, so it must not open as a file.
    for (const Case& c : {Case{"sub/x.txt", "from a"}, Case{"x.txt", "from b"}, Case{"sub.txt", "beside"},
                          Case{"missing.txt", std::nullopt}, Case{"", std::nullopt},
                          Case{"../secret.txt", std::nullopt}, Case{"sub/../../secret.txt", std::nullopt},
                          Case{(dir / "secret.txt").string(), "outside"}, Case{"sub", std::nullopt}}) {
        EXPECT_EQ(files.readFile(c.name), c.bytes) << c.name;
        auto f = files.openFile(c.name);
        EXPECT_EQ(f != nullptr, c.bytes.has_value()) << c.name;
        if (f) {
            EXPECT_EQ(f->size(), c.bytes->size()) << c.name;
        }
    }
    // The folder keeps its trailing slash, so a file name can be appended directly, and a bare
    // name gives an empty prefix.
    EXPECT_EQ(resourceFolderOf("skeletons/owl.atlas"), "skeletons/");
    EXPECT_EQ(resourceFolderOf("owl.atlas"), "");
    files.setResourceSource(saved);
    fs::remove_all(dir);
}

}  // namespace
