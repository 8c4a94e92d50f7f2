#include "engine/base/ref.h"

#include <algorithm>
#include <vector>

namespace twig {

struct RefPool {
    std::vector<Ref*> dead;
    static RefPool& get() {
        static RefPool pool;
        return pool;
    }
};

// Born unowned, so queued at once: a create() whose result nobody keeps costs no leak.
Ref::Ref() {
    queued_ = true;
    RefPool::get().dead.push_back(this);
}

// A factory that deletes what failed to initialise takes it off the queue too.
Ref::~Ref() {
    if (!queued_) return;
    auto& dead = RefPool::get().dead;
    dead.erase(std::remove(dead.begin(), dead.end(), this), dead.end());
}

void Ref::release() {
    if (refCount_ == 0) return;
    if (--refCount_ == 0 && !queued_) {
        queued_ = true;
        RefPool::get().dead.push_back(this);
    }
}

void Ref::drainDeferred() {
    auto& pool = RefPool::get();
    // Destructors release what they held, which may queue more deaths.
    while (!pool.dead.empty()) {
        std::vector<Ref*> dead;
        dead.swap(pool.dead);
        for (Ref* r : dead) {
            r->queued_ = false;
            // Revived in the meantime (re-added to the tree, or kept after create()): keep it.
            if (r->refCount_ == 0) {
                r->life_.reset();  // weak handles read nullptr while the destructors run
                delete r;
            }
        }
    }
}

std::weak_ptr<void> Ref::lifeToken() const {
    if (!life_) life_ = std::make_shared<char>(0);
    return life_;
}

size_t Ref::pendingCount() {
    auto& pool = RefPool::get();
    return pool.dead.size();
}

}  // namespace twig
