#pragma once
// Intrusive reference counting. Objects are created with a count of one; create()
// factories hand that reference to the autorelease pool, which the director drains at
// the end of every frame. A parent retains its children; a holder keeps a RefPtr.

#include <cstddef>
#include <utility>
#include <vector>

namespace engine {

class Ref {
public:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    virtual ~Ref();

    void retain() { ++_refCount; }
    void release() {
        if (--_refCount == 0) delete this;
    }
    // Hands one reference to the autorelease pool; returns this for chaining.
    Ref* autorelease();
    unsigned getReferenceCount() const { return _refCount; }

    // Number of Ref objects alive in the process; tests use it to prove trees are freed.
    static std::size_t liveCount();

protected:
    Ref();

private:
    unsigned _refCount = 1;
};

// Holds the references handed over by autorelease() until the next drain.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    // What is still held at exit is released, so nothing handed over is lost.
    ~AutoreleasePool() { drain(); }
    void add(Ref* object) { _objects.push_back(object); }
    // Releases every object once. Objects autoreleased during the drain wait for the next one.
    void drain();
    bool contains(const Ref* object) const;
    std::size_t size() const { return _objects.size(); }

private:
    std::vector<Ref*> _objects;
};

// Owning smart pointer over an intrusive count.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(std::nullptr_t) {}
    RefPtr(T* p) : _p(p) { if (_p) _p->retain(); }
    RefPtr(const RefPtr& o) : _p(o._p) { if (_p) _p->retain(); }
    RefPtr(RefPtr&& o) noexcept : _p(std::exchange(o._p, nullptr)) {}
    template <class U>
    RefPtr(const RefPtr<U>& o) : _p(o.get()) { if (_p) _p->retain(); }
    ~RefPtr() { if (_p) _p->release(); }

    RefPtr& operator=(const RefPtr& o) { reset(o._p); return *this; }
    RefPtr& operator=(RefPtr&& o) noexcept {
        if (this != &o) {
            T* old = std::exchange(_p, std::exchange(o._p, nullptr));
            if (old) old->release();
        }
        return *this;
    }
    RefPtr& operator=(T* p) { reset(p); return *this; }

    void reset(T* p = nullptr) {
        if (p) p->retain();
        T* old = std::exchange(_p, p);
        if (old) old->release();
    }
    T* get() const { return _p; }
    T* operator->() const { return _p; }
    T& operator*() const { return *_p; }
    explicit operator bool() const { return _p != nullptr; }
    bool operator==(const RefPtr& o) const { return _p == o._p; }
    bool operator==(const T* p) const { return _p == p; }

private:
    T* _p = nullptr;
};

// Boxed values for a node's user object (a ref-counted int, as a button's ad id).
class RefInt : public Ref {
public:
    static RefInt* create(int v) {
        auto* r = new RefInt(v);
        r->autorelease();
        return r;
    }
    int value() const { return _value; }

private:
    explicit RefInt(int v) : _value(v) {}
    int _value;
};

}  // namespace engine
