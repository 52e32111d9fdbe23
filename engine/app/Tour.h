#pragma once
// Tour scripts: a walk through the game without a person at the screen. One command a
// line; '#' starts a comment; coordinates are design points (origin bottom-left) and
// times are seconds of game time, turned into whole frames.
//
//   wait SECONDS        run the game this long
//   frames N            run N frames
//   tap X Y [SECONDS]   finger down at (X, Y), held one frame or SECONDS, then up
//   drag X1 Y1 X2 Y2 [SECONDS]
//                       finger down, moved in a straight line over SECONDS (default
//                       0.25), then up
//   back                the back key pressed, held one frame, released
//   shot NAME           a screenshot, saved as NN-NAME.png (NN counts the shots)
//   seed N              the shared random source restarts from seed N (a whole number
//                       from 0 to 4294967295), so what is drawn next is known
//   seed random         it restarts from a seed nobody knows
//
// A tour's game starts from seed kTourStartSeed, so two runs of one build draw the same
// and take the same screenshots; seed commands before the tour's first frame choose
// another start (`seed random` at the top: a different run every time).
// NAME is letters, digits, '-' and '_'. Every number is range-checked: seconds up to
// kMaxTourSeconds, frames up to kMaxTourFrames, coordinates within kMaxTourCoordinate
// either way. A tour stops early, without error, when the game ends itself.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/Types.h"

namespace engine::platform {

constexpr double kMaxTourSeconds = 86400.0;  // a day of game time
constexpr long kMaxTourFrames = 10'000'000;
constexpr double kMaxTourCoordinate = 100000.0;
constexpr std::uint32_t kTourStartSeed = 1;

struct TourStep {
    enum class Kind { Wait, Frames, Tap, Drag, Back, Shot, Seed };
    Kind kind = Kind::Wait;
    double seconds = 0.0;  // Wait; Tap: the hold (0: one frame); Drag: the move
    long frames = 0;       // Frames; Seed: the seed
    bool randomSeed = false;  // Seed: `seed random`
    Vec2 from;             // Tap, Drag
    Vec2 to;               // Drag
    std::string name;      // Shot
    int line = 0;          // where it was written
};

// How far a tour has come, as it plays.
struct TourProgress {
    long frames = 0;         // run so far
    long plannedFrames = 0;  // the whole tour's, if the game does not end first
    std::size_t shots = 0;   // taken so far
    std::size_t plannedShots = 0;
};

struct Tour {
    std::vector<TourStep> steps;
    // Told once the first frame has run and as each quarter of the planned frames is
    // passed; unset, nothing is told.
    std::function<void(const TourProgress&)> onProgress;
};

// False, with "line N: what is wrong", when the script does not parse.
bool parseTour(const std::string& script, Tour& out, std::string& error);
// False, with the file and the system's reason, when it cannot be read.
bool loadTour(const std::string& path, Tour& out, std::string& error);

// The seed the game starts from under this tour; none for `seed random`.
std::optional<std::uint32_t> tourStartSeed(const Tour& tour);
// Seeds the shared random source for the tour: before the game launches, which draws.
void seedForTour(const Tour& tour);
// The frames the tour runs if the game does not end first.
long plannedFrames(const Tour& tour, float frameSeconds);

// The text as it may go into a one-line message: printable ASCII kept, anything else
// (control bytes, bytes of other encodings) written as \xNN, and cut after `maxBytes`
// of the original with "...".
std::string printableText(const std::string& text, std::size_t maxBytes = 40);

// Makes the screenshot folder and checks that a file can be written there; false with
// the folder and the system's reason.
bool prepareShotsDir(const std::string& dir, std::string& error);

// What a tour acts on: the headless runner, or a fake in tests.
class TourDriver {
public:
    virtual ~TourDriver() = default;
    // One frame of `seconds` game time.
    virtual void advance(float seconds) = 0;
    virtual void touchDown(const Vec2& designPoint) = 0;
    virtual void touchMove(const Vec2& designPoint) = 0;
    virtual void touchUp(const Vec2& designPoint) = 0;
    virtual void backDown() = 0;
    virtual void backUp() = 0;
    // Draws what shows now and writes it as a PNG.
    virtual bool screenshot(const std::string& path) = 0;
    // The game has ended itself.
    virtual bool ended() const = 0;
};

struct TourResult {
    bool ok = true;
    std::string error;
    std::vector<std::string> shots;  // paths written, in order
    long frames = 0;
    bool endedEarly = false;
    int stopSignal = 0;  // the signal that cut the tour short (StopSignal.h), or 0
};

// Plays `tour` at `frameSeconds` a frame, writing screenshots into `shotsDir` (made
// when missing). A tour with shots fails before its first step when the folder can't
// be written; a screenshot that cannot be written fails the tour. A stop request ends
// it, still ok, before the next frame.
TourResult playTour(const Tour& tour, TourDriver& driver, const std::string& shotsDir, float frameSeconds);

// Frames covering `seconds`, to the nearest frame.
long framesFor(double seconds, float frameSeconds);

}  // namespace engine::platform
