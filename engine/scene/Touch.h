/*
 * Tracks one touch by id through its start, previous and current positions. create returns an
 * autoreleased object with all three equal, and moveTo shifts the current position into the
 * previous one, so getDelta covers the last move alone.
 */
#pragma once
#include "base/Ref.h"
#include "base/Types.h"

namespace engine {

// One finger (or the mouse) in design coordinates.
class Touch : public Ref {
public:
    static Touch* create(int id, const Vec2& location) {
        auto* t = new Touch(id, location);
        t->autorelease();
        return t;
    }
    int getID() const { return _id; }
    Vec2 getLocation() const { return _location; }
    Vec2 getPreviousLocation() const { return _previous; }
    Vec2 getStartLocation() const { return _start; }
    Vec2 getDelta() const { return _location - _previous; }
    void moveTo(const Vec2& location) {
        // Saved before the overwrite: moving from (10, 10) to (15, 10) and then (18, 10) gives a
        // delta of (3, 0).
        _previous = _location;
        _location = location;
    }

private:
    Touch(int id, const Vec2& location) : _id(id), _location(location), _previous(location), _start(location) {}
    int _id;
    Vec2 _location, _previous, _start;
};

}  // namespace engine
