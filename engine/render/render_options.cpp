/*
 * Turns a comma-separated text into a set of on/off switches, starting from the defaults so that
 * switches not named keep theirs.
 */
#include "engine/render/render_options.h"

#include <sstream>

namespace twig {

RenderOptions RenderOptions::fromText(const std::string& text, std::string* error) {
    RenderOptions o;
    std::stringstream words(text);
    std::string word;
    while (std::getline(words, word, ',')) {
        if (word.empty()) continue;
        const size_t eq = word.find('=');
        // Without "=" eq is npos, so the whole word is the name and the switch is turned on.
        const std::string name = word.substr(0, eq);
        const std::string value = eq == std::string::npos ? "1" : word.substr(eq + 1);
        bool* flag = name == "saving"   ? &o.savingWork
                     : name == "copies" ? &o.frameCopies
                     : name == "repair" ? &o.copyRepairs
                     : name == "under"  ? &o.underCopies
                     : name == "hidden" ? &o.hiddenChanges
                     : name == "above"  ? &o.copyAboveMoving
                     : name == "direct" ? &o.directToWindow
                     : name == "keep"   ? &o.keepUnchangedFrames
                     : name == "spread" ? &o.twoTickFrames
                                        : nullptr;
        if (!flag || (value != "0" && value != "1")) {
            // Words add up after what error already holds: "copies=0,foo,keep=2" turns frameCopies
            // off and appends "foo, keep=2".
            if (error) *error += (error->empty() ? "" : ", ") + word;
            continue;
        }
        *flag = value == "1";
    }
    return o;
}

}  // namespace twig
