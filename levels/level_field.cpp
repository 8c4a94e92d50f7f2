/*
 * Looks up the pieces that turn pictures away once, in init(), and later tests the picture in hand
 * against them pixel by pixel; a rule that names an unknown piece keeps the level from opening.
 */
#include "levels/level_field.h"

#include "effects/pixel_collision.h"
#include "engine/base/log.h"
#include "engine/scene/sprite.h"

bool Level_Field::init() {
    if (!Level_Base::init()) return false;
    for (const std::string& name : content().ruleStrings("refuse")) {
        twig::Sprite* p = piece(name);
        if (!p) return broken("rules.refuse names no piece \"" + name + "\"");
        Refusing.push_back(p);
    }
    return true;
}

bool Level_Field::touches(twig::Sprite* piece) const {
    return PixelCollision::getInstance()->collidesWithSprite(piece, pickedDragPicture(), true);
}

bool Level_Field::refused() const {
    // One touching piece is enough; with an empty list nothing is refused.
    for (twig::Sprite* p : Refusing)
        if (touches(p)) return true;
    return false;
}

bool Level_Field::broken(const std::string& what) const {
    twig::log("Level", "Level content %s: %s; the level does not open", content().fileName.c_str(),
              what.c_str());
    return false;
}
