#include "engine/base/ref.h"

#include <vector>

namespace twig {

struct RefPool {
    std::vector<Ref*> autoreleased;
    std::vector<Ref*> dead;
    static RefPool& get() {
        static RefPool pool;
        return pool;
    }
};

Ref::~Ref() = default;

void Ref::release() {
    if (refCount_ == 0) return;
    if (--refCount_ == 0 && !queued_) {
        queued_ = true;
        RefPool::get().dead.push_back(this);
    }
}

Ref* Ref::autorelease() {
    ++autoreleases_;
    RefPool::get().autoreleased.push_back(this);
    return this;
}

void Ref::drainDeferred() {
    auto& pool = RefPool::get();
    // Autoreleases first: they may drop counts to zero and queue more deaths.
    while (!pool.autoreleased.empty() || !pool.dead.empty()) {
        std::vector<Ref*> batch;
        batch.swap(pool.autoreleased);
        for (Ref* r : batch) {
            --r->autoreleases_;
            r->release();
        }
        std::vector<Ref*> dead;
        dead.swap(pool.dead);
        for (Ref* r : dead) {
            r->queued_ = false;
            // Revived in the meantime (re-added to the tree): keep it.
            if (r->refCount_ == 0 && r->autoreleases_ == 0) {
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
    return pool.autoreleased.size() + pool.dead.size();
}

}  // namespace twig
