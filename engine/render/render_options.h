// The work the renderer saves, each saving with its own off switch. A host hands one set to the
// engine at start (a phone's tiled GPU may not gain from the copies; a benchmark turns one off to
// see what it spares). Every saving draws the same pixels as the frame drawn without it.
#pragma once
#include <string>

namespace twig {

struct RenderOptions {
    // Skip work that changes no pixel: quads off the screen or under an opaque quad, blending of
    // opaque pictures, separate draws of one state (Renderer::setSavingWork).
    bool savingWork = true;
    // Frames that queue the same bottom layers as the frame before start from a copy of them.
    bool frameCopies = true;
    // A copy whose layers changed in a few places (a slot refilled) is mended inside the box of
    // what changed instead of the frame being drawn whole.
    bool copyRepairs = true;
    // A dimmer over the whole screen (a popup's see-through backdrop) keeps a copy of what is
    // under it, so the frame after the popup goes starts from that instead of being drawn whole.
    bool underCopies = true;
    // A quad that changes wholly under an opaque quad queued after it (a popup's opaque middle)
    // is not a change of the copy: nothing of it shows.
    bool hiddenChanges = true;
    // The copy holds still layers above a picture that moves low in the stack (a character's arm
    // under a title and buttons) apart from it, the moving ones drawn over that copy, instead of
    // only what lies below it (needs copyRepairs).
    bool copyAboveMoving = true;
    // A window showing the screen one to one draws it straight into its own framebuffer (the bars
    // kept by a scissor) instead of into a picture copied onto the window every frame.
    bool directToWindow = true;
    // A frame that would draw exactly what the screen shows already draws and presents nothing.
    bool keepUnchangedFrames = true;
    // A frame drawn whole over the screen (a new scene's first) is drawn over two ticks where the
    // view goes on showing the frame before meanwhile (a window): its lower part into the copy, not
    // presented, then the rest as the copy's repair in the tick that presents it.
    bool twoTickFrames = true;

    // "name=0,name=1" with the names saving, copies, repair, under, hidden, above, direct, keep, spread;
    // unknown words are reported in `error` and change nothing.
    static RenderOptions fromText(const std::string& text, std::string* error = nullptr);
    bool operator==(const RenderOptions&) const = default;
};

}  // namespace twig
