// The Linux host: starts the game the way the device's activity would.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/FileUtils.h"
#include "platform/Runner.h"

namespace {

void usage() {
    std::puts("usage: zorvanpelkaro [--frames N] [--size WIDTHxHEIGHT]");
}

}  // namespace

int main(int argc, char** argv) {
    engine::platform::RunOptions options;
    options.viewName = "ZorvanPelkaro";
    options.maxFrames = 600;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            options.maxFrames = std::strtol(argv[++i], nullptr, 10);
        } else if (arg == "--size" && i + 1 < argc) {
            int w = 0, h = 0;
            if (std::sscanf(argv[++i], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
                usage();
                return 2;
            }
            options.frameWidth = static_cast<float>(w);
            options.frameHeight = static_cast<float>(h);
        } else {
            usage();
            return arg == "--help" ? 0 : 2;
        }
    }
    engine::FileUtils::getInstance().setAppName("zorvanpelkaro");
    std::printf("ZorvanPelkaro: no desktop window yet, running headless for %ld frames at %dx%d\n",
                options.maxFrames, static_cast<int>(options.frameWidth), static_cast<int>(options.frameHeight));
    int rc = engine::platform::runHeadless(options);
    std::printf("ZorvanPelkaro: headless run finished\n");
    return rc;
}
