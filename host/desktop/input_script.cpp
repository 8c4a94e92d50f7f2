/*
 * Reads a text script into a list of steps ordered by frame, then feeds those that are due into a
 * view as touches of one finger or presses of the back key. load() has to run before the first
 * play(); next_ only moves forward, so a step is played once.
 */
#include "host/desktop/input_script.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "engine/platform/platform_view.h"

bool InputScript::load(const std::string& file, std::string& error) {
    std::ifstream in(file);
    if (!in) {
        error = "cannot read the input script " + file;
        return false;
    }
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        line = line.substr(0, line.find('#'));
        std::istringstream words(line);
        Step s{};
        std::string kind;
        // A comment-only line is blank by now and is skipped like an empty one; '\r' counts as
        // blank for files with CRLF line ends.
        if (!(words >> s.frame)) {
            if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        } else if (words >> kind) {
            const bool at = kind == "down" || kind == "move" || kind == "up";
            s.kind = kind == "down"   ? Step::Down
                     : kind == "move" ? Step::Move
                     : kind == "up"   ? Step::Up
                                      : Step::Back;
            std::string rest;
            // A word left over spoils the step: "12 back now" is refused because rest reads "now".
            bool ok = (at ? bool(words >> s.x >> s.y) : kind == "back") && !(words >> rest) && s.frame >= 0;
            if (ok) {
                steps_.push_back(s);
                continue;
            }
        }
        error = file + ":" + std::to_string(n) + ": not a step: " + line;
        return false;
    }
    // Stable, so a down and an up given for the same frame keep their order in the file.
    std::stable_sort(steps_.begin(), steps_.end(),
                     [](const Step& a, const Step& b) { return a.frame < b.frame; });
    return true;
}

void InputScript::play(long frame, twig::PlatformView& view) {
    const intptr_t finger = 0;
    // Steps for a frame number that was passed over are still played, late but in order.
    for (; next_ < steps_.size() && steps_[next_].frame <= frame; ++next_) {
        Step& s = steps_[next_];
        switch (s.kind) {
            case Step::Down:
                view.handleTouchesBegin(1, &finger, &s.x, &s.y);
                break;
            case Step::Move:
                view.handleTouchesMove(1, &finger, &s.x, &s.y);
                break;
            case Step::Up:
                view.handleTouchesEnd(1, &finger, &s.x, &s.y);
                break;
            case Step::Back:
                view.handleKeyPressed(twig::kKeyBack);
                view.handleKeyReleased(twig::kKeyBack);
                break;
        }
    }
}
