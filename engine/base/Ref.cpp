/*
 * Counts live Ref objects in an atomic and keeps autoreleased pointers in one pool until it is
 * drained.
 */
#include "base/Ref.h"

#include <algorithm>
#include <atomic>

namespace engine {

namespace {
std::atomic<std::size_t> g_live{0};
}

Ref::Ref() { ++g_live; }
Ref::~Ref() { --g_live; }

std::size_t Ref::liveCount() { return g_live.load(); }

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

AutoreleasePool& AutoreleasePool::instance() {
    static AutoreleasePool pool;
    return pool;
}

void AutoreleasePool::drain() {
    std::vector<Ref*> batch;
    // Emptying the member first matters: a destructor run by release() may autorelease more
    // objects, and growing the vector under iteration would invalidate the loop.
    batch.swap(_objects);
    for (Ref* r : batch) r->release();
}

bool AutoreleasePool::contains(const Ref* object) const {
    return std::find(_objects.begin(), _objects.end(), object) != _objects.end();
}

}  // namespace engine
