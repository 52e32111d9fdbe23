// The Linux host: starts the game the way the device's activity would. Where a display
// exists it opens a window; where none does it walks the game headless along a tour
// and leaves screenshots of what it saw.

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "LinuxHost.h"
#include "ads/RuvelInternalAds.h"
#include "platform/Application.h"
#include "platform/DesktopRunner.h"
#include "platform/FileUtils.h"
#include "platform/Runner.h"
#include "platform/Tour.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "ZorvanPelkaro";

// Used when no tour file can be found: let the first screen settle, then look at it.
constexpr const char* kBuiltInTour = "wait 3\nshot start\n";

void usage() {
    std::puts(
        "usage: zorvanpelkaro [--size WIDTHxHEIGHT] [--fullscreen] [--mute]\n"
        "                     [--tour FILE] [--shots DIR] [--frames N]\n"
        "  a window where a display exists; otherwise (or with --tour) the tour runs\n"
        "  headless and its screenshots go to --shots (default: screenshots/ in the\n"
        "  checkout); --frames N runs N frames headless without drawing");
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

bool parseSize(const char* text, int& w, int& h) {
    return std::sscanf(text, "%dx%d", &w, &h) == 2 && w > 0 && h > 0 && w <= 16384 && h <= 16384;
}

}  // namespace

int main(int argc, char** argv) {
    engine::platform::DesktopOptions desktop;
    desktop.title = kTitle;
    long frames = -1;
    std::string tourFile, shotsDir;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--frames" && hasValue) {
            char* end = nullptr;
            frames = std::strtol(argv[++i], &end, 10);
            if (*end != '\0' || frames < 0) {
                usage();
                return 2;
            }
        } else if (arg == "--size" && hasValue) {
            if (!parseSize(argv[++i], desktop.width, desktop.height)) {
                usage();
                return 2;
            }
        } else if (arg == "--fullscreen") {
            desktop.fullscreen = true;
        } else if (arg == "--mute") {
            desktop.mute = true;
        } else if (arg == "--tour" && hasValue) {
            // Paths on the command line are the user's, relative to where they stand.
            tourFile = fs::absolute(argv[++i]).string();
        } else if (arg == "--shots" && hasValue) {
            shotsDir = fs::absolute(argv[++i]).string();
        } else {
            usage();
            return arg == "--help" ? 0 : 2;
        }
    }

    engine::FileUtils& files = engine::FileUtils::getInstance();
    files.setAppName("zorvanpelkaro");
    LinuxHost::install();
    engine::Application::setVersion(ZP_APP_VERSION);
    // The cross-promotion service's retry thread and downloads end before main returns,
    // while the network library is still up.
    struct StopCrossPromotion {
        ~StopCrossPromotion() { RuvelInternalAds::shutdown(); }
    } stopCrossPromotion;
    const fs::path exeDir = executableDir();
    std::error_code ec;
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
        int rc = engine::platform::runHeadless(options);
        std::printf("ZorvanPelkaro: headless run finished\n");
        return rc;
    }

    if (tourFile.empty() && engine::platform::displayNamed()) {
        bool opened = false;
        int rc = engine::platform::runDesktop(desktop, opened);
        if (opened) return rc;
        std::printf("ZorvanPelkaro: no window could be opened on this display; running the tour headless\n");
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
    files.createDirectory(shotsDir);
    shotsDir = fs::weakly_canonical(shotsDir, ec).string();

    std::printf("ZorvanPelkaro: no display; running %s headless at %dx%d\n",
                tourFile.empty() ? "the built-in tour" : tourFile.c_str(), desktop.width, desktop.height);
    engine::platform::TourResult result;
    int rc = engine::platform::runTour(desktop, tour, shotsDir, result);
    if (!result.ok) std::fprintf(stderr, "ZorvanPelkaro: tour failed: %s\n", result.error.c_str());
    if (result.endedEarly) std::printf("ZorvanPelkaro: the game ended before the tour did\n");
    std::printf("ZorvanPelkaro: %zu screenshot%s after %ld frames in %s\n", result.shots.size(),
                result.shots.size() == 1 ? "" : "s", result.frames, shotsDir.c_str());
    return rc;
}
