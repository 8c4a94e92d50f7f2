// Owning and weak handles to runtime objects.
//
// RefPtr<T> holds one reference for as long as it lives: a closure queued for later, a cache
// entry or a member that must keep its object. WeakNode<T> holds none: it is for members that
// point at a node the tree owns (a popup that removes itself, a button inside it) and reads as
// nullptr once that node has been deleted, where a plain pointer would dangle.
#pragma once
#include <cstddef>
#include <memory>
#include <type_traits>
#include <utility>

#include "engine/base/ref.h"

namespace twig {

template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : p_(retained(p)) {}
    RefPtr(const RefPtr& o) : p_(retained(o.p_)) {}
    RefPtr(RefPtr&& o) noexcept : p_(std::exchange(o.p_, nullptr)) {}
    template <class U, class = std::enable_if_t<std::is_convertible_v<U*, T*>>>
    RefPtr(const RefPtr<U>& o) : p_(retained(static_cast<T*>(o.get()))) {}
    ~RefPtr() { safeRelease(p_); }

    RefPtr& operator=(RefPtr o) noexcept {
        std::swap(p_, o.p_);
        return *this;
    }

    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    void reset() { safeRelease(p_); }

    friend bool operator==(const RefPtr& a, const RefPtr& b) { return a.p_ == b.p_; }
    friend bool operator==(const RefPtr& a, const T* b) { return a.p_ == b; }

private:
    T* p_ = nullptr;
};

// Reads as the node while it exists, as nullptr from its deletion on (at the end of the frame
// its last reference went, as for every Ref). Converts to T* so that it reads like the plain
// pointer it replaces; check it for null where the node may be gone.
template <class T>
class WeakNode {
public:
    WeakNode() = default;
    WeakNode(std::nullptr_t) {}
    WeakNode(T* p) : p_(p), life_(lifeOf(p)) {}

    WeakNode& operator=(T* p) {
        p_ = p;
        life_ = lifeOf(p);
        return *this;
    }

    T* get() const { return life_.expired() ? nullptr : p_; }
    operator T*() const { return get(); }
    T* operator->() const { return get(); }
    void reset() { *this = nullptr; }

private:
    static std::weak_ptr<void> lifeOf(const T* p) { return p ? p->lifeToken() : std::weak_ptr<void>(); }
    T* p_ = nullptr;
    std::weak_ptr<void> life_;
};

}  // namespace twig
