// What the strip levels (3 to 6) and the board levels (8 to 10) share: a picture stays where the
// child let it go, and field pieces named under "rules.refuse" turn away any picture whose visible
// pixels touch theirs.
#pragma once
#include <string>
#include <vector>

#include "levels/level_base.h"

class Level_Field : public Level_Base {
protected:
    explicit Level_Field(int number) : Level_Base(number) {}
    bool init() override;
    // Whether the picture in hand touches a refusing piece with a visible pixel.
    bool refused() const;
    // Whether the picture in hand touches the piece with a visible pixel.
    bool touches(twig::Sprite* piece) const;
    // Logs why the content file cannot be played, for init() to return false.
    bool broken(const std::string& what) const;

    std::vector<twig::Sprite*> Refusing;
};
