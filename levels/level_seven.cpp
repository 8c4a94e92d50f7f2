/*
 * Plays one stage of the sorting by size and leads on to the next, each stage being a scene of its
 * own. Level_Seven_Count, Is_Level_Seven and lastStageItem live outside the scene and carry the
 * progress from stage to stage. createField() draws the object, createPanel() makes the second
 * shuffle and createContent() fills the boards; the last two both take their sizes from rankOf(),
 * so Item_Order must hold the size order before either runs. goodDrop() reports each placed
 * picture through advance(), and completeLevel() chooses between another stage and the real end.
 */
#include "levels/level_seven.h"

#include "app/base/comman_bridge.h"
#include "app/base/game_random.h"
#include "app/base/globals.h"
#include "app/base/layout.h"
#include "effects/helper_class.h"
#include "engine/action/action.h"
#include "engine/scene/engine.h"
#include "engine/scene/sprite.h"
#include "levels/level_parts.h"

using namespace twig;
using namespace level_parts;

namespace {

// Shorter than kStageDropGate, so a picture has landed before the gate of its drop ends.
constexpr float kBoardFlight = 0.35f;
constexpr float kStageDropGate = 0.5f;
constexpr float kNextStageDelay = 1.0f;

// The object of the stage before, so that the next stage always shows a new one.
int lastStageItem = 0;

}  // namespace

// Three sizes on three boards, each picture in a slot of its own.
std::string Level_Seven::contentFault(const LevelContent& c) const {
    // Exactly three, because Board, Board_Item and Drop_Area are arrays of three and rankOf() must
    // find a rank for each. More than three slots do no harm; the extra ones stay empty.
    if (c.itemCount() != 3) return "level 7 needs three items, one a size";
    if (c.slots.size() < 3) return "level 7 needs a slot for each of its three items";
    for (int b = 1; b <= 3; ++b)
        if (!c.piece("board_" + std::to_string(b))) return "level 7 needs the pieces board_1 to board_3";
    return {};
}

void Level_Seven::createField() {
    Stage_Item = pw::randomInt(1, kObjects);
    // A following stage that drew the object just played draws again among the other twelve.
    if (Level_Seven_Count > 0 && Stage_Item == lastStageItem) {
        // Draws from twelve numbers and steps over the old one. With 5 played last, a 4 stays 4, a
        // 5 becomes 6 and a 12 becomes 13, so the twelve others are equally likely and 5 cannot
        // come.
        int k = pw::randomInt(1, kObjects - 1);
        Stage_Item = k >= lastStageItem ? k + 1 : k;
    }
    lastStageItem = Stage_Item;
}

void Level_Seven::Rendom_generated_2() {
    // Rendom_generated() writes into Item_Order, so the size order is set aside and put back once
    // the new shuffle has been copied out.
    std::vector<int32_t> sizes = Item_Order;
    Rendom_generated();
    Item_Order_2 = Item_Order;
    Item_Order = sizes;
}

// Reads Item_Order backwards, from picture to rank. With Item_Order {3, 1, 2}, picture 0 looks for
// the value 1, finds it second and gets rank 2. The result 0 means not found, which rankScale()
// turns into scale 1.
int Level_Seven::rankOf(int m) const {
    for (int k = 1; k <= Item_Count; ++k)
        if (Item_Order[size_t(k - 1)] == m + 1) return k;
    return 0;
}

float Level_Seven::rankScale(int rank) const {
    std::vector<float> scales = content().ruleFloats("scales");
    return rank >= 1 && size_t(rank) <= scales.size() ? scales[size_t(rank - 1)] : 1.0f;
}

void Level_Seven::createPanel() {
    Rendom_generated_2();
    const LevelContent& c = content();
    Panel = addSprite(Game_Layer, c.panelFile, layout::designPoint(c.panelPos.x, c.panelPos.y), c.panelZ);
    Slot_Pos.clear();
    for (Vec2 p : c.slots) Slot_Pos.push_back(layout::designPoint(p.x, p.y));

    std::string file = itemFile(c.panelItemFormat, Stage_Item);
    Panel_Item.assign(size_t(Item_Count), nullptr);
    Main_Item.assign(size_t(Item_Count), nullptr);
    for (int m = 0; m < Item_Count; ++m) {
        int rank = rankOf(m);
        // The slot comes from one shuffle and the size from the other, so the order in the panel
        // tells nothing about the order of the boards.
        Panel_Item[size_t(m)] =
            addSprite(Game_Layer, file, Slot_Pos[size_t(Item_Order_2[size_t(m)] - 1)], c.panelItemZ);
        Main_Item[size_t(m)] =
            addSprite(Game_Layer, itemFile(c.dragFormat, Stage_Item), parkPosition(), kDragZ);
        Panel_Item[size_t(m)]->setScale(rankScale(rank));
        Main_Item[size_t(m)]->setScale(rankScale(rank));
        // The tag carries the size rank; createContent() gives the matching board's bin the same
        // tag.
        Panel_Item[size_t(m)]->setTag(categoryTag(rank));
    }
}

std::vector<std::string> Level_Seven::objectPictures(const LevelContent& c) {
    std::vector<std::string> files;
    for (int k = 1; k <= kObjects; ++k)
        for (const std::string& format : {c.panelItemFormat, c.dragFormat, c.ruleString("board_item")})
            files.push_back(formatted(format.c_str(), k));
    return files;
}

void Level_Seven::createContent() {
    Level_Base::createContent();
    std::string file = itemFile(content().ruleString("board_item"), Stage_Item);
    float dropScale = content().ruleFloat("drop_area_scale", 0.5f);
    for (int b = 0; b < 3; ++b) {
        Board[b] = piece("board_" + std::to_string(b + 1));
        int rank = rankOf(b);
        Board_Item[b] = addSprite(Game_Layer, file, Board[b]->getPosition());
        Board_Item[b]->setScale(rankScale(rank));
        Board_Item[b]->setTag(categoryTag(rank));
        // The bin is this hidden copy and not the visible picture, so all three drop areas are
        // equally large whatever the size rank of their board.
        Drop_Area[b] = addSprite(Game_Layer, file, Board[b]->getPosition());
        Drop_Area[b]->setVisible(false);
        Drop_Area[b]->setScale(dropScale);
        Bins.push_back({Drop_Area[b], Board_Item[b]->getTag()});
    }
}

bool Level_Seven::skipsHint() const { return Is_Level_Seven; }

void Level_Seven::goodDrop(int binIndex) {
    // Kept in a local because advance() needs the slot and Picked_Slot is cleared at the end.
    int slot = Picked_Slot;
    Sprite* drag = pickedDragPicture();
    Vec2 board = Board_Item[binIndex]->getPosition();
    pickedSourcePicture()->setPosition(parkPosition());
    drag->stopAllActions();
    // The dragged picture can vanish after its flight: Board_Item, of the same rank and scale,
    // already stands at that point.
    drag->runAction(Sequence::create(MoveTo::create(kBoardFlight, board), Place::create(parkPosition())));
    Helper_Layer->parti_main(board, 0.5f);

    // This drop is not in Placed_Count yet. At 0 and 1 more pictures follow and the short gate
    // applies; at 2 the test 3 < 3 fails, and the completion gate given to advance() is left to do
    // the work.
    if (Placed_Count + 1 < Item_Count) setToucheOff(kStageDropGate);
    Advance how;
    how.refillDelay = -1;  // all three pictures are out from the start
    how.praiseEveryDrop = true;
    how.praiseDelay = kPraiseDelay;
    how.completionGate = kCompletionGate;
    advance(slot, how);
    Picked_Slot = 0;
}

void Level_Seven::completeLevel() {
    // Counts finished stages: 1 and 2 lead to another scene, 3 runs the base class's completion.
    ++Level_Seven_Count;
    if (Level_Seven_Count >= kStages) {
        Level_Base::completeLevel();
        return;
    }
    // The next stage: a new object and new orders, no hint, no fade.
    Is_Level_Seven = true;
    stopAllActions();
    runAction(Sequence::create(Wait::create(kNextStageDelay), Call::create([] {
                                   // When the next scene cannot be built, this one simply stays.
                                   if (Scene* next = createScene()) Engine::getInstance().replaceScene(next);
                               })));
}

void Level_Seven::onReplay() { Level_Seven_Count = 0; }
