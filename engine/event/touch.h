// One finger on the screen.
#pragma once
#include <cstdint>

#include "engine/base/types.h"

namespace twig {

class Touch {
public:
    Touch(intptr_t id, Vec2 viewPx, Vec2 glPoint)
        : id_(id),
          startView_(viewPx),
          view_(viewPx),
          prevView_(viewPx),
          start_(glPoint),
          location_(glPoint),
          previous_(glPoint) {}
    intptr_t getId() const { return id_; }
    // In GL points (origin bottom-left of the visible area).
    Vec2 getLocation() const { return location_; }
    Vec2 getPreviousLocation() const { return previous_; }
    Vec2 getStartLocation() const { return start_; }
    // In view pixels (origin top-left).
    Vec2 getLocationInView() const { return view_; }
    Vec2 getStartLocationInView() const { return startView_; }
    void moveTo(Vec2 viewPx, Vec2 glPoint) {
        prevView_ = view_;
        previous_ = location_;
        view_ = viewPx;
        location_ = glPoint;
    }

private:
    intptr_t id_;
    Vec2 startView_, view_, prevView_;
    Vec2 start_, location_, previous_;
};

}  // namespace twig
