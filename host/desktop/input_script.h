// Touches and keys played into the view at given frames, as a finger would: how pictures of the
// game in play are made without a person at the mouse (scripts/readme_pictures.py).
//   FRAME down X Y    FRAME move X Y    FRAME up X Y    FRAME back
// Positions are screen pixels (origin top-left); frames count from 0; '#' starts a comment.
#pragma once
#include <string>
#include <vector>

namespace twig {
class PlatformView;
}

class InputScript {
public:
    // False, with the line that is wrong, when the file cannot be read or a line is not a step.
    bool load(const std::string& file, std::string& error);
    // Plays every step due at `frame` (frames must come in order, as the frame loop runs them).
    void play(long frame, twig::PlatformView& view);
    size_t size() const { return steps_.size(); }

private:
    struct Step {
        long frame;
        enum Kind { Down, Move, Up, Back } kind;
        float x, y;
    };
    std::vector<Step> steps_;
    size_t next_ = 0;
};
