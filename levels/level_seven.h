// Level 7: sorting by size. Each stage shows one object, drawn from 13, on three boards in three
// sizes, and the same object waits in the panel in the same three sizes; each panel picture goes
// onto the board of its size. Three stages, each a fresh scene, make the level: the second and
// third come without the hint and without a fade, and only the third unlocks level 8.
#pragma once
#include <cstdint>
#include <vector>

#include "levels/level_base.h"

class Level_Seven : public Level_Base {
public:
    static constexpr int kStages = 3;
    static constexpr int kObjects = 13;

    // nullptr when the level's content file is missing or broken.
    static twig::Scene* createScene() { return sceneOf<Level_Seven>(); }
    static Level_Seven* create() { return twig::NodeFactory::create<Level_Seven>(); }
    // Every object it may choose as it starts: on the panel, dragged and on the boards.
    static std::vector<std::string> objectPictures(const LevelContent& content);

    // The object of this stage, 1 to 13.
    int Stage_Item = 0;
    // Item_Order decides the sizes: index Item_Order[k - 1] - 1 gets size rank k. Item_Order_2
    // decides the slots: panel picture m sits in slot Item_Order_2[m] - 1.
    std::vector<int32_t> Item_Order_2;
    twig::Sprite* Board[3] = {};
    twig::Sprite* Board_Item[3] = {};
    twig::Sprite* Drop_Area[3] = {};

    // The second shuffle of 1 to 3, the same two passes as Rendom_generated.
    void Rendom_generated_2();
    // Size rank (1 big, 2 middle, 3 small) of board and panel picture m.
    int rankOf(int m) const;

protected:
    friend class twig::NodeFactory;
    Level_Seven() : Level_Base(7) {}
    std::string contentFault(const LevelContent& content) const override;
    void createField() override;
    void createPanel() override;
    void createContent() override;
    bool skipsHint() const override;
    void goodDrop(int binIndex) override;
    void completeLevel() override;
    void onReplay() override;

private:
    float rankScale(int rank) const;
};
