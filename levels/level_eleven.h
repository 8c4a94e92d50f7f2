// Level 11: the parts of the body, one at a time, each with its name written under it; the ones
// we have two of go into the right box, the ones we have one of into the left box. No panel: the
// picture on show is the only one with a size, the waiting ones sit at scale 0 on the same spot.
#pragma once
#include <string>
#include <vector>

#include "levels/level_base.h"

namespace twig {
class Label;
}

class Level_Eleven : public Level_Base {
public:
    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Eleven>(); }
    static Level_Eleven* create() { return twig::NodeFactory::create<Level_Eleven>(); }

    // Indexed by item number ([0] unused): the names, the offered and the dragged pictures.
    std::vector<std::string> Part_Names;
    std::vector<twig::Sprite*> Show_Item;
    twig::Sprite* Up_Bg = nullptr;
    twig::Sprite* Box_Left = nullptr;
    twig::Sprite* Box_Right = nullptr;
    twig::Label* Name_Label = nullptr;
    // Index into Item_Order of the picture on show.
    int Show_Index = 0;

    // Offers the next picture and its name; after the fifteenth, nothing.
    void Panel_Images();
    // The item on show now.
    int shownItem() const { return Item_Order[size_t(Show_Index)]; }
    // The name of the picture on show is read aloud as it pops in, once the hint popup is gone
    // and no prompt or praise is speaking.
    int Name_To_Say = 0;
    double Name_Due = 0;

protected:
    friend class twig::NodeFactory;
    Level_Eleven() : Level_Base(11) {}
    void createPanel() override;
    void createContent() override;
    void refillSlot(int) override { Panel_Images(); }
    void pickUp(twig::Vec2 P) override;
    twig::Sprite* pickedDragPicture() const override;
    twig::Sprite* pickedSourcePicture() const override;
    twig::Vec2 placedPoint(int item) const override;
    std::optional<float> placedScale(int item) const override;
    void badDrop() override;
    std::optional<std::pair<twig::Vec2, twig::Vec2>> hintDrag() const override;

private:
    void sayNameSoon(int item);
    void sayNameIfFree();
};
