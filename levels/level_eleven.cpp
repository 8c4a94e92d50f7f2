#include "levels/level_eleven.h"

#include "app/base/layout.h"
#include "effects/helper_class.h"
#include "engine/action/action.h"
#include "engine/scene/engine.h"
#include "engine/scene/label.h"
#include "engine/scene/sprite.h"
#include "levels/level_parts.h"

using namespace twig;
using namespace level_parts;

namespace {

constexpr float kPopInDelay = 0.5f;
constexpr float kPopIn = 0.5f;

// Waits, then grows from nothing to full size with a slight overshoot at both ends.
void popIn(Node* node) {
    node->stopAllActions();
    node->setScale(0);
    node->runAction(
        Sequence::create(Wait::create(kPopInDelay), EaseBackInOut::create(ScaleTo::create(kPopIn, 1.0f))));
}

}  // namespace

// The fifteen pictures wait on one spot at scale 0, indexed by item number; only the one on show
// has a size, so only it can be touched.
void Level_Eleven::createPanel() {
    const LevelContent& c = content();
    Part_Names.assign(1, "");
    for (int k = 1; k <= Item_Count; ++k) Part_Names.push_back(c.items[size_t(k)].name);

    std::optional<Vec2> show = c.rulePoint("show_pos");
    Vec2 at = show ? layout::designPoint(show->x, show->y) : Vec2{};
    Show_Item.assign(size_t(Item_Count) + 1, nullptr);
    Main_Item.assign(size_t(Item_Count) + 1, nullptr);
    for (int k = 1; k <= Item_Count; ++k) {
        Show_Item[size_t(k)] = addSprite(Game_Layer, itemFile(c.panelItemFormat, k), at, c.panelItemZ);
        Show_Item[size_t(k)]->setScale(0);
        Show_Item[size_t(k)]->setTag(categoryTag(k));
        Main_Item[size_t(k)] = addSprite(Game_Layer, itemFile(c.dragFormat, k), parkPosition(), kDragZ);
    }
}

void Level_Eleven::createContent() {
    Level_Base::createContent();
    Up_Bg = piece("up_bg");
    Box_Left = piece("box_left");
    Box_Right = piece("box_right");

    const LevelContent& c = content();
    std::vector<float> colour = c.ruleFloats("label.colour");
    std::optional<Vec2> at = c.rulePoint("label.pos");
    Name_Label = Label::createWithTTF(Part_Names[size_t(shownItem())], c.ruleString("label.font"),
                                      c.ruleFloat("label.size", 40));
    if (colour.size() == 3)
        Name_Label->setTextColor(Rgb8{uint8_t(colour[0]), uint8_t(colour[1]), uint8_t(colour[2])});
    if (at) Name_Label->setPosition(layout::designPoint(at->x, at->y));
    Game_Layer->addChild(Name_Label, 0);
    popIn(Name_Label);
    popIn(Show_Item[size_t(shownItem())]);
    sayNameSoon(shownItem());
}

void Level_Eleven::sayNameSoon(int item) {
    Name_To_Say = item;
    Name_Due = Engine::getInstance().getTotalTime() + kPopInDelay;
    schedule([this](float) { sayNameIfFree(); }, 0, "say_name");
}

void Level_Eleven::sayNameIfFree() {
    if (Name_To_Say == 0) {
        unschedule("say_name");
        return;
    }
    if (Engine::getInstance().getTotalTime() < Name_Due || getChildByTag(kHintTag) || !voiceFree()) return;
    say(formatted("Level_11_Name_%d.mp3", Name_To_Say));
    Name_To_Say = 0;
    unschedule("say_name");
}

void Level_Eleven::Panel_Images() {
    if (Show_Index >= Item_Count - 1) return;
    ++Show_Index;
    int c = shownItem();
    popIn(Show_Item[size_t(c)]);
    Name_Label->setString(Part_Names[size_t(c)]);
    popIn(Name_Label);
    sayNameSoon(c);
}

void Level_Eleven::pickUp(Vec2 P) {
    if (Picked_Slot != 0) return;
    int c = shownItem();
    Sprite* shown = Show_Item[size_t(c)];
    // A picture still at scale 0 has an empty box, which would hold its own centre point.
    Rect box = shown->getBoundingBox();
    if (box.size.width <= 0 || box.size.height <= 0 || !box.containsPoint(P)) return;
    Helper_Layer->Tap_sound();
    Picked_Slot = c;
    Picked_Item = c;
    Home_Pos = shown->getPosition();
    shown->setVisible(false);
    Main_Item[size_t(c)]->setPosition(dragPoint(P));
}

// A picture taken while it popped in comes back as it would have been by now: full size. Stopping
// its actions stops the growing too, and a speck of it would stay.
void Level_Eleven::badDrop() {
    Sprite* shown = pickedSourcePicture();
    Level_Base::badDrop();
    if (shown) shown->setScale(1.0f);
}

std::optional<std::pair<Vec2, Vec2>> Level_Eleven::hintDrag() const {
    Sprite* shown = Show_Item[size_t(shownItem())];
    if (!shown->isVisible() || shown->getScale() < 1.0f || shown->getNumberOfRunningActions() > 0)
        return std::nullopt;
    std::optional<Vec2> to = placeFor(shown->getTag());
    if (!to) return std::nullopt;
    return std::make_pair(shown->getPosition(), *to);
}

Sprite* Level_Eleven::pickedDragPicture() const {
    return Picked_Slot > 0 ? Main_Item[size_t(Picked_Slot)] : nullptr;
}

Sprite* Level_Eleven::pickedSourcePicture() const {
    return Picked_Slot > 0 ? Show_Item[size_t(Picked_Slot)] : nullptr;
}

// Every picture of a box lands on the same point inside it, the newest on top.
Vec2 Level_Eleven::placedPoint(int item) const {
    const LevelContent& c = content();
    for (const LevelBin& bin : c.bins) {
        if (piece(bin.tagOf)->getTag() != categoryTag(item)) continue;
        if (std::optional<Vec2> p = c.rulePoint("placed_pos." + bin.area))
            return layout::designPoint(p->x, p->y);
    }
    return Drop_Point;
}

std::optional<float> Level_Eleven::placedScale(int) const {
    return content().ruleFloat("placed_scale", 1.0f);
}
