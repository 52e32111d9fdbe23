/*
 * Checks command-line words into LaunchArgs, and separately runs an application frame by frame
 * without a window. The run goes in a fixed order: library hook, application, GL attributes, view,
 * launch handler, frames, end of audio. The frame loop looks at the director, the stop flag and
 * the frame limit before each frame.
 */
#include "app/Runner.h"

#include "app/Application.h"
#include "app/Director.h"
#include "app/GLView.h"
#include "app/StopSignal.h"
#include "app/Tour.h"
#include "audio/AudioEngine.h"
#include "base/Log.h"

#include <charconv>
#include <system_error>

namespace engine::platform {

namespace {

// Digits only (no sign, space or suffix), within [low, high].
bool wholeNumber(const std::string& text, long low, long high, long& out) {
    // 19 digits is the length of the largest 64-bit long. A 19-digit number above it, such as
    // nineteen nines, still passes here and is caught by from_chars as out of range.
    if (text.empty() || text.size() > 19) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    long value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc() || end != text.data() + text.size() || value < low || value > high) return false;
    out = value;
    return true;
}

bool windowSize(const std::string& text, int& width, int& height) {
    // Splits at the first 'x': "1366x768" gives 1366 and 768, while "1366x768x2" leaves "768x2",
    // which wholeNumber refuses. The outputs are written only once both sides are good.
    const std::size_t x = text.find('x');
    if (x == std::string::npos) return false;
    long w = 0, h = 0;
    if (!wholeNumber(text.substr(0, x), 1, kMaxWindowSide, w) || !wholeNumber(text.substr(x + 1), 1, kMaxWindowSide, h))
        return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

}  // namespace

bool parseLaunchArgs(const std::vector<std::string>& args, LaunchArgs& out, std::string& error) {
    // Starts from the defaults, so nothing from an earlier parse stays. After a failure `out`
    // still holds the options read before the faulty one.
    out = LaunchArgs{};
    error.clear();
    auto fail = [&](const std::string& what) {
        error = what;
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const bool takesValue = arg == "--size" || arg == "--frames" || arg == "--tour" || arg == "--shots";
        if (takesValue && i + 1 >= args.size()) return fail(arg + " needs a value");
        // The next word is the value whatever it looks like: "--tour --mute" names a tour file
        // "--mute" and mutes nothing.
        const std::string value = takesValue ? args[++i] : std::string();
        const std::string shown = "'" + printableText(value) + "'";
        if (arg == "--size") {
            if (!windowSize(value, out.width, out.height))
                return fail("--size " + shown + " is not WIDTHxHEIGHT with each from 1 to " +
                            std::to_string(kMaxWindowSide));
        } else if (arg == "--frames") {
            if (!wholeNumber(value, 0, kMaxRunFrames, out.frames))
                return fail("--frames " + shown + " is not a whole number from 0 to " + std::to_string(kMaxRunFrames));
        } else if (arg == "--tour" || arg == "--shots") {
            if (value.empty()) return fail(arg + " needs a " + (arg == "--tour" ? "file" : "folder") + " name, not ''");
            (arg == "--tour" ? out.tourFile : out.shotsDir) = value;
        } else if (arg == "--fullscreen") {
            out.fullscreen = true;
        } else if (arg == "--mute") {
            out.mute = true;
        } else if (arg == "--stats") {
            out.stats = true;
        } else if (arg == "--help") {
            out.help = true;
        } else {
            return fail("unknown option '" + printableText(arg) + "'");
        }
    }
    return true;
}

int runHeadless(const RunOptions& options, long* framesRun) {
    // Zeroed first, so the early returns report no frames.
    if (framesRun) *framesRun = 0;
    onLibraryLoaded(nullptr);
    Application* app = Application::getInstance();
    if (!app) {
        log::engine("no application to run");
        return 1;
    }
    app->initGLContextAttrs();
    Director* director = Director::getInstance();
    // As on a device, the surface exists before the launch handler runs.
    director->setOpenGLView(GLView::create(options.viewName, options.frameWidth, options.frameHeight));
    if (!app->applicationDidFinishLaunching()) return 1;
    long frame = 0;
    // Tested before the frame, so a limit of 0 runs none. Each frame advances by the director's
    // interval and not by measured time.
    for (; !director->hasEnded() && !stopSignal() && (options.maxFrames < 0 || frame < options.maxFrames); ++frame)
        director->mainLoop(director->getAnimationInterval());
    if (framesRun) *framesRun = frame;
    // Reached after a stop signal too, and the result is still 0; a caller that needs the cause
    // asks stopSignal().
    AudioEngine::end();
    return 0;
}

}  // namespace engine::platform
