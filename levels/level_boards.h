// Levels 8 to 10: a left and a right board side by side, a dividing line and a band along the
// bottom (the pieces "board_left", "board_right", "line" and "band"), all judged on their visible
// pixels: the line and the band refuse a picture that touches them; then the first board of the
// picture's category that it touches takes it.
#pragma once
#include "levels/level_field.h"

class Level_Boards : public Level_Field {
protected:
    explicit Level_Boards(int number) : Level_Field(number) {}
    int judgeDrop(twig::Vec2 P) override;
};
