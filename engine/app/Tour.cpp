/*
 * Parses a script of timed input steps and plays it through a driver at a fixed frame length.
 * parseTour bounds the numbers, which keeps the later frame arithmetic in range, and playTour
 * sends every frame through one inner loop that watches for the driver's end and for a stop
 * signal. plannedFrames works out the same step lengths ahead of time, for progress reports.
 * Seeding before the start is a separate call, seedForTour, which playTour does not make; both act
 * on the shared random generator.
 */
#include "app/Tour.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <system_error>

#include "app/StopSignal.h"
#include "base/FileUtils.h"
#include "base/Random.h"

namespace engine::platform {

namespace {

// The name becomes part of a file name, so '/' and '.' are refused: a shot can't land outside its
// folder.
bool validName(const std::string& name) {
    if (name.empty() || name.size() > 64) return false;
    for (char c : name) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                        c == '_';
        if (!ok) return false;
    }
    return true;
}

// A number within [low, high], with nothing left of the word. Bounds keep what follows
// (frame counts, float coordinates) free of overflow and infinity.
bool number(const std::string& word, double& out, double low, double high) {
    if (word.empty()) return false;
    std::size_t used = 0;
    // stod throws when a word starts with no number or exceeds a double's range. It reads "3s" as
    // 3 with one character used, which the comparison with the word's size refuses; "nan" and
    // "inf" fail isfinite. `out` may be overwritten even when the word is refused.
    try {
        out = std::stod(word, &used);
    } catch (...) {
        return false;
    }
    return used == word.size() && std::isfinite(out) && out >= low && out <= high;
}

bool seconds(const std::string& word, double& out) { return number(word, out, 0.0, kMaxTourSeconds); }

// `words` must hold at least from + count entries; parseTour tests the argument count before
// calling.
bool coordinates(const std::vector<std::string>& words, std::size_t from, std::size_t count, double* out) {
    for (std::size_t i = 0; i < count; ++i)
        if (!number(words[from + i], out[i], -kMaxTourCoordinate, kMaxTourCoordinate)) return false;
    return true;
}

// The whole file, or false with the system's reason.
bool readText(const std::string& path, std::string& text, std::string& reason) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) {
        reason = std::strerror(errno);
        return false;
    }
    text.clear();
    char buffer[8192];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
    // A folder opens, and fails at the first read (EISDIR).
    const int readError = std::ferror(f) ? errno : 0;
    // Closed only after errno was saved, since fclose may change it.
    std::fclose(f);
    if (readError) reason = std::strerror(readError);
    return readError == 0;
}

// Steps that run frames: the length of each, in frames.
long stepFrames(const TourStep& step, float frameSeconds) {
    // Has to agree with what playTour runs for each kind, or the progress quarters fall in the
    // wrong place. Tap and drag last at least one frame even at 0 seconds.
    switch (step.kind) {
        case TourStep::Kind::Wait: return framesFor(step.seconds, frameSeconds);
        case TourStep::Kind::Frames: return step.frames;
        case TourStep::Kind::Tap:
        case TourStep::Kind::Drag: return std::max(1L, framesFor(step.seconds, frameSeconds));
        case TourStep::Kind::Back: return 1;
        case TourStep::Kind::Shot:
        case TourStep::Kind::Seed: return 0;
    }
    return 0;
}

// Built from the same constants the checks use, so a message can't disagree with its limit.
const std::string kSecondsRange = "seconds from 0 to " + std::to_string(static_cast<long>(kMaxTourSeconds));
const std::string kCoordinateRange = "within +-" + std::to_string(static_cast<long>(kMaxTourCoordinate));

}  // namespace

// Makes text fit for a one-line message: a newline (0x0a) becomes "\x0a". The backslash is escaped
// as well, so a real one can't be mistaken for an escape. `maxBytes` counts input bytes; the
// result can be four times as long, plus the dots.
std::string printableText(const std::string& text, std::size_t maxBytes) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    const std::size_t n = std::min(text.size(), maxBytes);
    for (std::size_t i = 0; i < n; ++i) {
        // Unsigned, so that bytes from 0x80 up don't turn negative and index outside kHex: 0xc3
        // gives 12 and 3, hence "c3".
        const auto c = static_cast<unsigned char>(text[i]);
        if (c >= 0x20 && c < 0x7f && c != '\\') {
            out += static_cast<char>(c);
        } else {
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    if (text.size() > maxBytes) out += "...";
    return out;
}

bool prepareShotsDir(const std::string& dir, std::string& error) {
    if (dir.empty()) {
        error = "no folder named for the screenshots";
        return false;
    }
    namespace fs = std::filesystem;
    std::error_code made, checked;
    fs::create_directories(dir, made);
    // Whether the folder is there now decides, not whether it was just created, so an existing one
    // passes. `made` says why creating failed, `checked` why looking failed; with neither set,
    // something else has the name.
    if (!fs::is_directory(dir, checked)) {
        const std::error_code& why = made ? made : checked;
        error = "cannot make the screenshot folder " + printableText(dir, 200) + ": " +
                (why ? why.message() : std::string("a file of that name is in the way"));
        return false;
    }
    // Permissions alone don't tell (root, read-only mounts): write a file and take it away.
    const std::string probe = dir + (dir.back() == '/' ? "" : "/") + ".write-check";
    std::FILE* f = std::fopen(probe.c_str(), "wb");
    // The first errno is kept in `failure`, as the calls that follow may overwrite it.
    int failure = f ? 0 : errno;
    if (f && std::fputc('x', f) == EOF) failure = errno;
    // A full disk may show only when the byte is flushed.
    if (f && std::fclose(f) != 0 && !failure) failure = errno;
    // Removed after a failed write too, so no partial probe file is left among the shots.
    std::remove(probe.c_str());
    if (failure) {
        error = "cannot write into the screenshot folder " + printableText(dir, 200) + ": " + std::strerror(failure);
        return false;
    }
    return true;
}

long framesFor(double seconds, float frameSeconds) {
    // Written as negated comparisons so that NaN gives 0 as well.
    if (!(frameSeconds > 0.f) || !(seconds > 0.0)) return 0;
    const double frames = seconds / frameSeconds;
    // Saturates rather than overflow for a caller that didn't bound its seconds.
    if (!(frames < static_cast<double>(kMaxTourFrames) * 1000.0)) return kMaxTourFrames * 1000;
    // Rounds to the nearest frame: at 60 frames a second 0.25 s is 15 frames, and 0.005 s (0.3 of
    // a frame) is 0, which tap and drag raise to 1.
    return std::lround(frames);
}

// Stops at the first fault and empties the steps, so a half-read script can't be played. Only
// `steps` is touched: an onProgress already set in `out` stays.
bool parseTour(const std::string& script, Tour& out, std::string& error) {
    out.steps.clear();
    std::istringstream lines(script);
    std::string text;
    int lineNo = 0;
    auto fail = [&](const std::string& what) {
        error = "line " + std::to_string(lineNo) + ": " + what;
        out.steps.clear();
        return false;
    };
    while (std::getline(lines, text)) {
        // Blank and comment lines count too, so the number in a message is the line's place in the
        // file, from 1.
        ++lineNo;
        // A '#' starts a comment even inside a word: "shot a#b" takes a shot named "a".
        if (auto hash = text.find('#'); hash != std::string::npos) text.erase(hash);
        std::istringstream in(text);
        std::vector<std::string> w;
        for (std::string word; in >> word;) w.push_back(word);
        if (w.empty()) continue;

        TourStep step;
        step.line = lineNo;
        const std::string& cmd = w[0];
        const std::size_t args = w.size() - 1;
        // Five places suit the longest command, a drag with four coordinates and a time.
        double v[5] = {};
        if (cmd == "wait") {
            if (args != 1 || !seconds(w[1], v[0])) return fail("wait takes " + kSecondsRange);
            step.kind = TourStep::Kind::Wait;
            step.seconds = v[0];
        } else if (cmd == "frames") {
            // The number is read as a double, so "1e3" is accepted as 1000, while "2.5" differs
            // from its floor and is refused.
            if (args != 1 || !number(w[1], v[0], 0.0, static_cast<double>(kMaxTourFrames)) ||
                v[0] != std::floor(v[0]))
                return fail("frames takes a whole number from 0 to " + std::to_string(kMaxTourFrames));
            step.kind = TourStep::Kind::Frames;
            step.frames = static_cast<long>(v[0]);
        } else if (cmd == "tap") {
            if ((args != 2 && args != 3) || !coordinates(w, 1, 2, v) || (args == 3 && !seconds(w[3], v[2])))
                return fail("tap takes X Y (" + kCoordinateRange + ") and an optional hold in " + kSecondsRange);
            step.kind = TourStep::Kind::Tap;
            step.from = Vec2(static_cast<float>(v[0]), static_cast<float>(v[1]));
            // With no hold the time is 0, which playTour turns into a press of one frame.
            step.seconds = args == 3 ? v[2] : 0.0;
        } else if (cmd == "drag") {
            if ((args != 4 && args != 5) || !coordinates(w, 1, 4, v) || (args == 5 && !seconds(w[5], v[4])))
                return fail("drag takes X1 Y1 X2 Y2 (" + kCoordinateRange + ") and an optional time in " +
                            kSecondsRange);
            step.kind = TourStep::Kind::Drag;
            step.from = Vec2(static_cast<float>(v[0]), static_cast<float>(v[1]));
            step.to = Vec2(static_cast<float>(v[2]), static_cast<float>(v[3]));
            step.seconds = args == 5 ? v[4] : 0.25;
        } else if (cmd == "back") {
            if (args != 0) return fail("back takes nothing");
            step.kind = TourStep::Kind::Back;
        } else if (cmd == "shot") {
            if (args != 1 || !validName(w[1])) return fail("shot takes a name of letters, digits, '-' and '_'");
            step.kind = TourStep::Kind::Shot;
            step.name = w[1];
        } else if (cmd == "seed") {
            const bool random = args == 1 && w[1] == "random";
            // The limit is the largest 32-bit unsigned value. A double holds it exactly, so
            // neither the range nor the floor test is blurred by rounding.
            if (args != 1 || (!random && (!number(w[1], v[0], 0.0, 4294967295.0) || v[0] != std::floor(v[0]))))
                return fail("seed takes a whole number from 0 to 4294967295, or 'random'");
            step.kind = TourStep::Kind::Seed;
            step.randomSeed = random;
            // A seed step carries its seed in `frames`. stepFrames returns 0 for this kind, so the
            // seed isn't taken for a length, and the readers cast it back to 32 bits.
            step.frames = random ? 0 : static_cast<long>(v[0]);
        } else {
            return fail("unknown command '" + printableText(cmd) + "'");
        }
        out.steps.push_back(std::move(step));
    }
    error.clear();
    return true;
}

bool loadTour(const std::string& path, Tour& out, std::string& error) {
    std::string script, reason;
    if (!readText(path, script, reason)) {
        out.steps.clear();
        error = "cannot read the tour file " + printableText(path, 200) + ": " + reason;
        return false;
    }
    if (!parseTour(script, out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Looks only at the seed steps before the first step of another kind, and the last of them wins:
// "seed 5", "seed 7", "wait 1", "seed 9" gives 7. Without a leading one it is kTourStartSeed; an
// empty result means a random seed.
std::optional<std::uint32_t> tourStartSeed(const Tour& tour) {
    std::optional<std::uint32_t> seed = kTourStartSeed;
    for (const TourStep& step : tour.steps) {
        if (step.kind != TourStep::Kind::Seed) break;
        seed = step.randomSeed ? std::nullopt : std::optional<std::uint32_t>(static_cast<std::uint32_t>(step.frames));
    }
    return seed;
}

// playTour carries out the leading seed steps again when it reaches them, so whatever was drawn in
// between doesn't shift the numbers after a fixed seed.
void seedForTour(const Tour& tour) {
    const std::optional<std::uint32_t> seed = tourStartSeed(tour);
    Random::shared().seed(seed ? *seed : Random::unpredictableSeed());
}

// The length if nothing cuts the tour short; an ended driver or a stop signal makes the real count
// smaller.
long plannedFrames(const Tour& tour, float frameSeconds) {
    long total = 0;
    for (const TourStep& step : tour.steps) total += stepFrames(step, frameSeconds);
    return total;
}

TourResult playTour(const Tour& tour, TourDriver& driver, const std::string& shotsDir, float frameSeconds) {
    TourResult result;
    TourProgress progress;
    if (tour.onProgress) {
        progress.plannedFrames = plannedFrames(tour, frameSeconds);
        progress.plannedShots = static_cast<std::size_t>(std::count_if(
            tour.steps.begin(), tour.steps.end(), [](const TourStep& s) { return s.kind == TourStep::Kind::Shot; }));
    }
    int quartersTold = 0;
    // Reports after the first frame and on passing a quarter, a half and three quarters; the end
    // is not reported. With 100 planned frames that is at frames 1, 25, 50 and 75.
    auto tell = [&] {
        if (!tour.onProgress) return;
        const bool first = result.frames == 1;
        bool quarter = false;
        // A loop, since one frame of a short tour can pass several marks: with 2 planned, frame 1
        // passes two of them (4 >= 2 and 4 >= 4) and makes a single report.
        while (quartersTold < 3 && result.frames * 4 >= progress.plannedFrames * (quartersTold + 1)) {
            ++quartersTold;
            quarter = true;
        }
        if (!first && !quarter) return;
        progress.frames = result.frames;
        progress.shots = result.shots.size();
        tour.onProgress(progress);
    };
    // The first signal seen is kept in the result, so the tour still winds down if the flag is
    // cleared meanwhile.
    auto stopped = [&] {
        if (!result.stopSignal) result.stopSignal = stopSignal();
        return result.stopSignal != 0;
    };
    // Both checks come before each frame, so a step already cut short runs no more frames, and
    // result.frames counts only those that ran.
    auto run = [&](long frames) {
        for (long i = 0; i < frames && !driver.ended() && !stopped(); ++i) {
            driver.advance(frameSeconds);
            ++result.frames;
            tell();
        }
    };
    std::string dir = shotsDir.empty() ? std::string("./") : shotsDir;
    if (dir.back() != '/') dir += '/';
    int shotCount = 0;
    const bool takesShots = std::any_of(tour.steps.begin(), tour.steps.end(),
                                        [](const TourStep& s) { return s.kind == TourStep::Kind::Shot; });
    // Checked before the first frame, so a long tour doesn't run up to its first shot only to find
    // it can't write. A tour without shots leaves the folder alone.
    if (takesShots && !prepareShotsDir(dir, result.error)) {
        result.ok = false;
        return result;
    }
    for (const TourStep& step : tour.steps) {
        // The stop is looked at first, so a stopped run isn't reported as endedEarly. Neither is a
        // driver that ends during the last step, as no step is left to skip.
        if (stopped()) break;
        if (driver.ended()) {
            result.endedEarly = true;
            break;
        }
        switch (step.kind) {
            case TourStep::Kind::Wait:
                run(framesFor(step.seconds, frameSeconds));
                break;
            case TourStep::Kind::Frames:
                run(step.frames);
                break;
            case TourStep::Kind::Tap:
                driver.touchDown(step.from);
                run(std::max(1L, framesFor(step.seconds, frameSeconds)));
                // Sent even when the frames were cut short, so the touch isn't left down.
                driver.touchUp(step.from);
                break;
            case TourStep::Kind::Drag: {
                driver.touchDown(step.from);
                const long frames = std::max(1L, framesFor(step.seconds, frameSeconds));
                // Each move follows its frame, so the first frame sees the press at the start
                // point. Over 15 frames from x 100 to 200, the third move is at t = 0.2, x 120;
                // the last is at t = 1, and the release follows with no frame between.
                for (long i = 1; i <= frames && !driver.ended() && !stopped(); ++i) {
                    run(1);
                    const float t = static_cast<float>(i) / static_cast<float>(frames);
                    driver.touchMove(step.from + (step.to - step.from) * t);
                }
                driver.touchUp(step.to);
                break;
            }
            case TourStep::Kind::Back:
                driver.backDown();
                // One frame between press and release lets the game run with the key down.
                run(1);
                driver.backUp();
                break;
            case TourStep::Kind::Seed:
                Random::shared().seed(step.randomSeed ? Random::unpredictableSeed()
                                                      : static_cast<std::uint32_t>(step.frames));
                break;
            case TourStep::Kind::Shot: {
                // Asked for at every shot, as the folder may have gone since the check at the
                // start.
                if (!FileUtils::getInstance().createDirectory(dir)) {
                    result.ok = false;
                    result.error = "cannot make the folder " + dir;
                    return result;
                }
                char prefix[16];
                // The running number keeps the files in order and lets two shots share a name:
                // "01-menu.png", "02-menu.png". Two digits are a minimum, so the hundredth is
                // "100-", and the longest int still fits the buffer.
                std::snprintf(prefix, sizeof prefix, "%02d-", ++shotCount);
                const std::string path = dir + prefix + step.name + ".png";
                if (!driver.screenshot(path)) {
                    result.ok = false;
                    result.error = "line " + std::to_string(step.line) + ": cannot write " + path;
                    // The shots already written stay listed in the result.
                    return result;
                }
                result.shots.push_back(path);
                break;
            }
        }
    }
    return result;
}

}  // namespace engine::platform
