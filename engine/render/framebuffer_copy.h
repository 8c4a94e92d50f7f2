// Pixels copied between framebuffers by the GPU without drawing (OpenGL ES 3's blit): where both
// hold the same pixel format, a plain memory copy.
#pragma once

namespace twig {

// Whether the current context can copy between framebuffers (not on OpenGL ES 2).
bool canCopyFramebuffers();
// Copies the w x h pixels at (x, y) of framebuffer `from` to (toX, toY) of `to`, one to one,
// whatever colour mask and scissor game code left set. Leaves `to` bound. False when the GL
// cannot or refused (nothing copied).
bool copyFramebuffer(unsigned from, unsigned to, int x, int y, int w, int h, int toX, int toY);

}  // namespace twig
