#include "engine/render/render_context.h"

#include <algorithm>

#include "engine/render/program.h"
#include "engine/render/renderer.h"
#include "engine/render/texture.h"

namespace twig {

RenderContext& RenderContext::getInstance() {
    static RenderContext* context = new RenderContext();  // objects unregister up to the end of the process
    return *context;
}

void RenderContext::addOwner(const void* owner, std::function<void()> forget, std::function<void()> remake) {
    removeOwner(owner);
    owners_.push_back({owner, std::move(forget), std::move(remake)});
}

void RenderContext::removeOwner(const void* owner) {
    owners_.erase(
        std::remove_if(owners_.begin(), owners_.end(), [&](const Owner& o) { return o.key == owner; }),
        owners_.end());
}

void RenderContext::lose() {
    if (lost_) return;
    lost_ = true;
    for (Texture* t : textures_) t->forgetGL();
    for (RenderTarget* t : targets_) t->forgetGL();
    for (Program* p : programs_) p->forgetGL();
    for (const Owner& o : owners_)
        if (o.forget) o.forget();
}

void RenderContext::restore() {
    // Names made between the loss and now belong to no context we still have.
    if (!lost_) lose();
    lost_ = false;
    ++generation_;
    for (Texture* t : textures_) t->remakeGL();
    // After the textures: a target's framebuffer holds its texture.
    for (RenderTarget* t : targets_) t->remakeGL();
    for (Program* p : programs_) p->remakeGL();
    // A copy, since an owner may add or remove owners as it remakes.
    const std::vector<Owner> owners = owners_;
    for (const Owner& o : owners)
        if (o.remake) o.remake();
}

}  // namespace twig
