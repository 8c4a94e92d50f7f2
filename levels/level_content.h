// A level's content, read from its file "level_N.json" (resources/content/ in the source tree):
// items and categories, picture names, the panel and its slots, the pieces of the field, the bins,
// the hidden targets and the key written at completion. The picture generator, the picture checks
// and the bots read the same file, so a position is written once.
#pragma once
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/base/types.h"

enum class DropStyle {
    FlyToTarget,       // the picture flies into the bin and its hidden target shows there
    StayWhereDropped,  // a new picture is placed where the child let go
};

struct LevelItem {
    int number = 0;
    int category = 0;  // 1-based
    std::string name;
};

struct LevelCategory {
    int tag = 0;
    int first = 0;
    int last = 0;
    float targetScale = 1.0f;
};

// A sprite of the field: made in Game_Layer (or in another piece) in file order.
struct LevelPiece {
    std::string name;
    std::string file;
    twig::Vec2 pos;
    int z = 0;
    int tag = -1;  // -1: no tag
    std::optional<twig::Vec2> anchor;
    bool hidden = false;
    bool early = false;  // made right after Game_Layer, before the shuffle
    std::string parent;  // empty: Game_Layer
};

// A place where pictures belong: the piece whose box is tested, and the piece whose tag it takes.
struct LevelBin {
    std::string area;
    std::string tagOf;
};

struct LevelContent {
    int number = 0;
    std::string fileName;
    std::string unlockKey;
    DropStyle drop = DropStyle::FlyToTarget;
    std::string backgroundFile;
    bool backgroundHidden = false;

    std::vector<LevelCategory> categories;
    std::vector<LevelItem> items;  // index = item number; [0] unused
    int itemCount() const { return int(items.size()) - 1; }

    std::string panelFile;  // empty: the level has no panel strip
    twig::Vec2 panelPos;
    int panelZ = 0;
    std::string panelItemFormat;
    int panelItemZ = 0;
    std::vector<twig::Vec2> slots;

    std::string dragFormat;
    std::optional<float> pickupScale, landingScale, returnScale;

    std::vector<LevelPiece> pieces;
    std::vector<LevelBin> bins;

    std::string targetFormat;                // empty: no hidden targets
    std::vector<std::string> targetParents;  // per category; empty: Game_Layer
    int targetZ = 0;
    std::vector<twig::Vec2> targetPos;  // index = item number; [0] unused

    std::string cooldownNode = "panel";
    std::string completionNode;

    // Category tag of an item: the tag of the category whose range holds it, 0 for none.
    int categoryTag(int item) const;
    const LevelCategory* categoryOf(int item) const;
    const LevelPiece* piece(const std::string& name) const;
    // Every picture the level's field, panel and targets are made of, each once, in the order
    // the level builds them (what to load ahead of it).
    std::vector<std::string> pictures() const;

    // Level-specific values under "rules", found by a path of names joined with '.'
    // ("min_y.strip_1"); the fallback (or nothing) when absent or of another type.
    bool hasRule(const std::string& path) const;
    float ruleFloat(const std::string& path, float fallback) const;
    std::string ruleString(const std::string& path, const std::string& fallback = {}) const;
    std::vector<float> ruleFloats(const std::string& path) const;        // [1, 2, 3]
    std::optional<twig::Vec2> rulePoint(const std::string& path) const;  // [x, y]
    std::vector<twig::Vec2> rulePoints(const std::string& path) const;   // [[x, y], ...]
    std::vector<std::string> ruleStrings(const std::string& path) const;

    // Reads and checks "level_N.json" from the resource search path. On a missing or broken file
    // it logs one line naming the file and the fault, and returns nothing.
    static std::shared_ptr<const LevelContent> load(int level);
    // The same checks on a text, for tests and fuzzing; `error` says what is wrong.
    static std::shared_ptr<const LevelContent> parse(int level, const std::string& text, std::string* error);

    LevelContent();
    ~LevelContent();

private:
    struct Rules;
    std::unique_ptr<Rules> rules_;
};
