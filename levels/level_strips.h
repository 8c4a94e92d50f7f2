// Levels 3 to 6: two target strips and a forbidden strip (the pieces "strip_1", "strip_2" and
// "forbidden" of the content file). A picture is refused when a visible pixel of it touches the
// forbidden strip; otherwise the first strip that takes it is the one whose box meets the finger
// rectangle, left of the panel, of the picture's category, within the strip's height limits.
#pragma once
#include <vector>

#include "engine/base/types.h"
#include "levels/level_field.h"

class Level_Strips : public Level_Field {
protected:
    explicit Level_Strips(int number) : Level_Field(number) {}
    bool init() override;
    int judgeDrop(twig::Vec2 P) override;

private:
    // The area at and just above the middle of the dragged picture, from the finger at P.
    twig::Rect fingerRect(twig::Vec2 P) const;

    struct Limits {
        float minY, maxY;  // the finger's height, game-layer points
    };
    std::vector<Limits> Bin_Limits;  // per bin
    float Max_X = 0;                 // right of this the finger is over the panel
    twig::Rect Finger_Rect;          // offset from the finger, design points
};
