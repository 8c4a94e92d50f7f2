// Pixels copied between framebuffers by the GPU without drawing (OpenGL ES 3's blit): where both
// hold the same pixel format, a plain memory copy.
#pragma once

namespace twig {

// Whether the current context can copy between framebuffers (not on OpenGL ES 2).
bool canCopyFramebuffers();
// Copies the w x h pixels at (x, y) of framebuffer `from` to (toX, toY) of `to`, one to one,
// whatever colour mask and scissor game code left set. Leaves `to` bound. False when the GL
// cannot or refused (nothing copied). rowsReversed lands the rows the other way up: a window
// that keeps its rows top-down meets a framebuffer's bottom-up order so, and the copy stays a
// memory copy; reversed both ways, a picture comes back as it was.
bool copyFramebuffer(unsigned from, unsigned to, int x, int y, int w, int h, int toX, int toY,
                     bool rowsReversed = false);

}  // namespace twig
