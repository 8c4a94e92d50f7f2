// Intrusive reference counting with deferred destruction.
//
// A Ref whose count drops to zero is not deleted on the spot: it is queued and deleted when the
// frame ends (Ref::drainDeferred). Game code keeps plain pointers to nodes, and a node removed
// from inside its own touch handler, action or scheduled call stays valid until then. A new
// object starts with no owner: whatever create() made and nothing retained by the end of the
// frame is deleted then.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>

namespace twig {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;

    void retain() { ++refCount_; }
    void release();
    uint32_t getReferenceCount() const { return refCount_; }

    // Deletes every object whose count reached zero (and those their destructors free in turn).
    static void drainDeferred();
    // Objects waiting for deletion (owned by nothing); tests use it to check for leaks.
    static size_t pendingCount();

    // Expires when this object is deleted; what WeakNode watches. Made on first use.
    std::weak_ptr<void> lifeToken() const;

protected:
    Ref();
    virtual ~Ref();

private:
    uint32_t refCount_ = 0;
    bool queued_ = false;
    mutable std::shared_ptr<void> life_;
    friend struct RefPool;
};

template <class T>
T* retained(T* p) {
    if (p) p->retain();
    return p;
}

template <class T>
void safeRelease(T*& p) {
    if (p) p->release();
    p = nullptr;
}

}  // namespace twig
