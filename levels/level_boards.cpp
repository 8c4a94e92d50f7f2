#include "levels/level_boards.h"

#include "engine/scene/sprite.h"

int Level_Boards::judgeDrop(twig::Vec2) {
    if (refused()) return -1;
    const int tag = pickedSourcePicture()->getTag();
    for (size_t k = 0; k < Bins.size(); ++k) {
        // A board of another category decides nothing, so its pixels need no test.
        if (Bins[k].tag != tag) continue;
        if (touches(static_cast<twig::Sprite*>(Bins[k].area))) return int(k);
    }
    return -1;
}
