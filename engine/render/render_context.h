// Everything the game has made on the GL, kept in one place so that all of it can be made again.
// A phone sent to the background and a browser both drop the GL context at will: every texture,
// program, render target and buffer goes with it. The host tells the engine (Engine::loseContext
// when the context is gone, Engine::restoreContext once a new one is current) and the engine
// calls lose() and restore() here.
#pragma once
#include <cstdint>
#include <functional>
#include <set>
#include <vector>

namespace twig {

class Texture;
class Program;
class RenderTarget;

class RenderContext {
public:
    static RenderContext& getInstance();

    // Called by the objects themselves as they are made and deleted.
    void add(Texture* t) { textures_.insert(t); }
    void remove(Texture* t) { textures_.erase(t); }
    void add(Program* p) { programs_.insert(p); }
    void remove(Program* p) { programs_.erase(p); }
    void add(RenderTarget* t) { targets_.insert(t); }
    void remove(RenderTarget* t) { targets_.erase(t); }
    // GL objects of something else (the renderer's buffers, the frame copy, a view's own
    // framebuffer): `forget` lets go of their names without a GL call, `remake` makes them again
    // (or leaves that to their next use). Keyed by owner, which removes them before it goes.
    void addOwner(const void* owner, std::function<void()> forget, std::function<void()> remake);
    void removeOwner(const void* owner);

    // The context is gone: every name is forgotten, nothing is deleted (the names may already be
    // another context's).
    void lose();
    // A new context is current: textures made again from their files or pixels, render targets
    // (their contents cleared: the next draw into them fills them), programs from their sources,
    // then the owners.
    void restore();
    bool isLost() const { return lost_; }
    // Counts the restores: what holds a GL name can tell a name of an older context.
    uint64_t getGeneration() const { return generation_; }
    size_t getTextureCount() const { return textures_.size(); }

private:
    struct Owner {
        const void* key;
        std::function<void()> forget, remake;
    };
    std::set<Texture*> textures_;
    std::set<Program*> programs_;
    std::set<RenderTarget*> targets_;
    std::vector<Owner> owners_;
    bool lost_ = false;
    uint64_t generation_ = 0;
};

}  // namespace twig
