#pragma once
// Where a run stands between two of its boundaries. The run's leaf time is its elapsed
// time less each level's offset in turn, for as long as the time at each level stays
// below that level's limit. While that holds, stepping the run changes nothing but that
// leaf, so the action manager steps the leaf directly instead of the whole tree: with
// the same arithmetic, so both ways agree to the last bit.
//
// The common leaves hand over a kernel: their step as a plain function of a copy of
// their state held here, which they take back when the span ends. A busy scene is then
// stepped from one contiguous array and the nodes, without visiting the actions.

#include <cstddef>
#include <new>
#include <type_traits>

namespace engine {

class FiniteTimeAction;
class Node;

class ActionSpan {
public:
    static constexpr int kMaxLevels = 3;
    static constexpr std::size_t kStateSize = 24;
    struct Level {
        double limit;
        double offset;
    };
    // The levels, gathered while a run describes itself.
    struct Levels {
        int count = 0;
        Level level[kMaxLevels];
        // Whether every level's time stays below its limit at `elapsed`.
        bool holdAt(double elapsed) const;
    };
    // Steps the leaf to `seconds` into it, short of its end.
    using Kernel = void (*)(ActionSpan& span, double seconds);

    explicit ActionSpan(Levels& levels) : _levels(&levels) {}
    ActionSpan() = default;

    // --- read by every step ---
    // The span holds for elapsed times in [0, until).
    double until = 0.0;
    // The levels' non-zero offsets in order, then zeros (subtracting zero changes nothing).
    double offsets[kMaxLevels] = {};
    double inverseDuration = 0.0;  // the leaf's
    Kernel kernel = nullptr;
    Node* target = nullptr;  // the leaf's target
    alignas(8) unsigned char state[kStateSize];
    // --- read when the span ends ---
    FiniteTimeAction* leaf = nullptr;
    bool leafStateHeld = false;  // the leaf takes its state back

    double leafTime(double elapsed) const { return ((elapsed - offsets[0]) - offsets[1]) - offsets[2]; }

    // While describing: false when the run nests too deep to be described.
    bool push(double limit, double offset);
    // Derives `until` and `offsets` once the levels are all pushed; false when the span
    // would not hold at all.
    bool seal();

    template <class State>
    void holdState(const State& s) {
        static_assert(std::is_trivially_copyable_v<State> && sizeof(State) <= kStateSize && alignof(State) <= 8);
        ::new (static_cast<void*>(state)) State(s);
        leafStateHeld = true;
    }
    template <class State>
    State& heldState() {
        return *std::launder(reinterpret_cast<State*>(state));
    }

private:
    Levels* _levels = nullptr;  // only while describing
};

}  // namespace engine
