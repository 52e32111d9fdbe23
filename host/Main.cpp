// The Linux host: starts the game the way the device's activity would. Where a display
// exists it opens a window; where none does it walks the game headless along a tour
// and leaves screenshots of what it saw.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "LinuxHost.h"
#include "ads/RuvelInternalAds.h"
#include "app/Application.h"
#include "app/DesktopRunner.h"
#include "app/Director.h"
#include "app/Runner.h"
#include "app/StopSignal.h"
#include "app/Tour.h"
#include "base/FileUtils.h"
#include "base/Log.h"
#include "base/StartupMarks.h"
#include "storage/UserDefault.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "ZorvanPelkaro";

// Used when no tour file can be found: let the first screen settle, then look at it.
constexpr const char* kBuiltInTour = "wait 3\nshot start\n";

void usage(std::FILE* to) {
    std::fputs(
        "usage: zorvanpelkaro [--size WIDTHxHEIGHT] [--fullscreen] [--mute]\n"
        "                     [--tour FILE] [--shots DIR] [--frames N] [--stats]\n"
        "                     [--renderer software|opengl]\n"
        "  a window where a display exists; otherwise (or with --tour) the tour runs\n"
        "  headless and its screenshots go to --shots (default: screenshots/ in the\n"
        "  checkout); --frames N runs N frames headless without drawing; --stats\n"
        "  prints frame times and memory at the end (headless: every frame drawn);\n"
        "  a headless tour logs to tour.log beside its screenshots, warnings on stderr\n"
        "  too; Ctrl-C or SIGTERM ends any run cleanly; the window draws with OpenGL\n"
        "  on a GPU, in software otherwise (--renderer forces either)\n",
        to);
}

fs::path executableDir() {
    std::error_code ec;
    fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::current_path(ec) : exe.parent_path();
}

// The repository's tour: from the working folder (./run.sh runs in the checkout), else
// from the folders above the executable (build/<preset>/host/).
std::string findDefaultTour(const fs::path& exeDir) {
    std::error_code ec;
    const fs::path relative = fs::path("tours") / "main.tour";
    if (fs::is_regular_file(fs::current_path(ec) / relative, ec)) return (fs::current_path(ec) / relative).string();
    fs::path dir = exeDir;
    for (int up = 0; up < 5 && !dir.empty(); ++up, dir = dir.parent_path()) {
        if (fs::is_regular_file(dir / relative, ec)) return (dir / relative).string();
        if (dir == dir.parent_path()) break;
    }
    return {};
}

// A tour numbers its screenshots; those of an earlier, longer tour would mislead.
void removeOldShots(const fs::path& dir) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(dir, ec)) {
        const std::string name = entry.path().filename().string();
        const bool numbered = name.size() > 7 && std::isdigit(static_cast<unsigned char>(name[0])) &&
                              std::isdigit(static_cast<unsigned char>(name[1])) && name[2] == '-' &&
                              entry.path().extension() == ".png";
        if (numbered && entry.is_regular_file(ec)) fs::remove(entry.path(), ec);
    }
}

// The tour's progress, in a few lines.
void tellProgress(const engine::platform::TourProgress& p) {
    if (p.frames == 1) {
        std::printf("ZorvanPelkaro: the tour has started: about %ld frames, %zu screenshots; Ctrl-C stops it\n",
                    p.plannedFrames, p.plannedShots);
        return;
    }
    const long percent = p.plannedFrames > 0 ? p.frames * 100 / p.plannedFrames : 100;
    std::printf("ZorvanPelkaro: %ld%% of the tour: %ld frames, %zu screenshot%s\n", percent, p.frames, p.shots,
                p.shots == 1 ? "" : "s");
}

}  // namespace

int main(int argc, char** argv) {
    // Each line as it is written: piped, the run's own lines would otherwise come out after
    // the whole log (which goes unbuffered to stderr).
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    engine::platform::LaunchArgs args;
    std::string argError;
    if (!engine::platform::parseLaunchArgs(std::vector<std::string>(argv + 1, argv + argc), args, argError)) {
        std::fprintf(stderr, "ZorvanPelkaro: %s\n", argError.c_str());
        usage(stderr);
        return 2;
    }
    if (args.help) {
        usage(stdout);
        return 0;
    }
    // Before SDL or any thread starts: a signal then only asks the loops to stop, and
    // main's own way out (below) closes everything.
    engine::platform::catchStopSignals();
    engine::platform::DesktopOptions desktop;
    desktop.title = kTitle;
    desktop.width = args.width;
    desktop.height = args.height;
    desktop.fullscreen = args.fullscreen;
    desktop.mute = args.mute;
    desktop.stats = args.stats;
    desktop.renderer = args.renderer;
    // With the statistics, the way to the first frame is marked from here on.
    engine::startup::enable(args.stats);
    engine::startup::mark("main");
    const long frames = args.frames;
    // Paths on the command line are the user's, relative to where they stand.
    std::error_code ec;
    auto absolute = [&ec](const std::string& path) {
        const fs::path full = fs::absolute(path, ec);
        return ec ? path : full.string();
    };
    std::string tourFile = args.tourFile.empty() ? std::string() : absolute(args.tourFile);
    std::string shotsDir = args.shotsDir.empty() ? std::string() : absolute(args.shotsDir);

    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAppName("zorvanpelkaro");
    LinuxHost::install();
    engine::Application::setVersion(ZP_APP_VERSION);
    // However the run ends (the goodbye scene, the window's close button, the desktop's
    // quit), the cross-promotion service's retry thread and downloads end before main
    // returns, while the network library is still up, and then the store is closed.
    struct EndOfRun {
        std::string throwawayFolder;
        ~EndOfRun() {
            RuvelInternalAds::shutdown();
            engine::UserDefault::destroyInstance();
            std::error_code ec;
            if (!throwawayFolder.empty()) fs::remove_all(throwawayFolder, ec);
        }
    } endOfRun;
    const fs::path exeDir = executableDir();
    if (fs::is_directory(exeDir / ".." / "Resources", ec))
        files.setAssetRoot(fs::weakly_canonical(exeDir / ".." / "Resources", ec).string() + "/");

    if (frames >= 0) {
        engine::platform::RunOptions options;
        options.viewName = kTitle;
        options.maxFrames = frames;
        options.frameWidth = static_cast<float>(desktop.width);
        options.frameHeight = static_cast<float>(desktop.height);
        std::printf("ZorvanPelkaro: running headless for %ld frames at %dx%d\n", frames, desktop.width,
                    desktop.height);
        long ran = 0;
        int rc = engine::platform::runHeadless(options, &ran);
        if (const int signal = engine::platform::stopSignal()) {
            std::printf("ZorvanPelkaro: headless run stopped by %s after %ld frames\n",
                        engine::platform::signalName(signal).c_str(), ran);
            return engine::platform::exitCodeFor(signal);
        }
        std::printf("ZorvanPelkaro: headless run finished\n");
        return rc;
    }

    // Why the run is headless, for its first line: a tour asked for needs no reason.
    std::string headlessBecause = tourFile.empty() ? "no display; " : "";
    if (tourFile.empty() && engine::platform::displayNamed()) {
        headlessBecause.clear();
        bool opened = false;
        std::string why;
        int rc = engine::platform::runDesktop(desktop, opened, &why);
        // Stopped by a signal, the window closes as by its close button, and exits the same.
        if (opened) return rc;
        std::printf("ZorvanPelkaro: no window can be shown (%s); running the tour headless\n", why.c_str());
    }

    // A tour starts from a fresh store of its own (the first launch, with its first-use
    // dialog) whatever earlier runs stored, and leaves the player's store alone.
    std::string folder = (fs::temp_directory_path(ec) / "zorvanpelkaro-tour-XXXXXX").string();
    if (!ec && ::mkdtemp(folder.data())) {
        endOfRun.throwawayFolder = folder;
        files.setWritablePath(folder);
    }

    engine::platform::Tour tour;
    std::string error;
    if (tourFile.empty()) tourFile = findDefaultTour(exeDir);
    if (tourFile.empty()) {
        std::printf("ZorvanPelkaro: no tours/main.tour found; using a built-in tour\n");
        engine::platform::parseTour(kBuiltInTour, tour, error);
    } else if (!engine::platform::loadTour(tourFile, tour, error)) {
        std::fprintf(stderr, "ZorvanPelkaro: %s\n", error.c_str());
        return 2;
    }
    if (shotsDir.empty()) {
        // Beside the checkout's tours/ (ignored by git), else beside the build.
        const fs::path tourPath(tourFile);
        const bool inCheckout = !tourFile.empty() && tourPath.parent_path().filename() == "tours";
        shotsDir = ((inCheckout ? tourPath.parent_path().parent_path() : exeDir / "..") / "screenshots").string();
        removeOldShots(shotsDir);
    }
    // A folder that can't take the screenshots is known now, not at the first shot.
    std::string shotsError;
    if (!engine::platform::prepareShotsDir(shotsDir, shotsError)) {
        std::fprintf(stderr, "ZorvanPelkaro: %s\n", shotsError.c_str());
        return 2;
    }
    shotsDir = fs::weakly_canonical(shotsDir, ec).string();
    // The run's log beside its screenshots; the console keeps the warnings and the progress.
    const std::string logFile = (fs::path(shotsDir) / "tour.log").string();
    std::string logError;
    const bool logged = engine::log::setLogFile(logFile, logError);
    if (!logged) std::fprintf(stderr, "ZorvanPelkaro: %s; logging to the console\n", logError.c_str());
    // Two runs of one build draw the same numbers, and so take the same screenshots.
    engine::platform::seedForTour(tour);
    tour.onProgress = tellProgress;

    std::printf("ZorvanPelkaro: %srunning %s headless at %dx%d\n", headlessBecause.c_str(),
                tourFile.empty() ? "the built-in tour" : tourFile.c_str(), desktop.width, desktop.height);
    engine::platform::TourResult result;
    int rc = engine::platform::runTour(desktop, tour, shotsDir, result);
    if (!result.ok) std::fprintf(stderr, "ZorvanPelkaro: tour failed: %s\n", result.error.c_str());
    if (result.stopSignal) {
        std::printf("ZorvanPelkaro: tour stopped by %s after %ld frames\n",
                    engine::platform::signalName(result.stopSignal).c_str(), result.frames);
        rc = engine::platform::exitCodeFor(result.stopSignal);
    }
    if (result.endedEarly) std::printf("ZorvanPelkaro: the game ended before the tour did\n");
    if (engine::Director::getInstance()->hasEnded()) std::printf("ZorvanPelkaro: the game ended itself\n");
    std::printf("ZorvanPelkaro: %zu screenshot%s after %ld frames in %s%s%s\n", result.shots.size(),
                result.shots.size() == 1 ? "" : "s", result.frames, shotsDir.c_str(), logged ? "; the log is " : "",
                logged ? logFile.c_str() : "");
    return rc;
}
