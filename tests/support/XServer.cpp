/*
 * Runs Xvfb as a child process and learns its display number through a pipe. The constructor does
 * all of it, waiting up to 30 seconds, and sets DISPLAY only once a number has come. On failure
 * the display stays -1 and the reason is kept as text.
 */
#include "support/XServer.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

namespace testsupport {

// The thread making the first call should live as long as the server is needed: the kernel sends
// the child's death signal when the thread that forked it ends.
XServer& XServer::instance() {
    static XServer s;
    return s;
}

XServer::XServer() {
    int fds[2];
    if (pipe(fds) != 0) {
        _why = "no pipe for Xvfb";
        return;
    }
    _pid = fork();
    if (_pid == 0) {
        // The server goes with this process however it ends, and holds none of its outputs.
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int null = open("/dev/null", O_RDWR);
        if (null >= 0) {
            dup2(null, 0);
            dup2(null, 1);
            dup2(null, 2);
        }
        close(fds[0]);
        const std::string fd = std::to_string(fds[1]);
        execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1366x768x24", "-nolisten", "tcp",
               static_cast<char*>(nullptr));
        // Reached only if exec fails; the pipe then closes unwritten, and the parent finds no
        // number.
        _exit(127);
    }
    // With this copy open, the read below would never see the pipe's end if the child died.
    close(fds[1]);
    if (_pid < 0) {
        close(fds[0]);
        _why = "could not start Xvfb";
        return;
    }
    // Xvfb writes its display number once it accepts clients.
    std::string number;
    pollfd p{fds[0], POLLIN, 0};
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        // Waking every 200 ms lets the deadline be checked while the server is silent.
        if (poll(&p, 1, 200) <= 0) continue;
        char c;
        if (read(fds[0], &c, 1) != 1) break;
        if (c == '\n') break;
        number.push_back(c);
    }
    close(fds[0]);
    if (number.empty()) {
        _why = "Xvfb is not installed or did not start (install the xvfb package)";
        stop();
        return;
    }
    _display = std::atoi(number.c_str());
    setenv("DISPLAY", (":" + number).c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
}

XServer::~XServer() { stop(); }

// Clearing the pid makes a second call harmless, as when the destructor follows a failed start.
void XServer::stop() {
    if (_pid > 0) {
        kill(_pid, SIGTERM);
        waitpid(_pid, nullptr, 0);
        _pid = -1;
    }
}

std::string unservedDisplay() {
    for (int n = 4200;; ++n) {
        const std::string number = std::to_string(n);
        const bool served = std::filesystem::exists("/tmp/.X11-unix/X" + number) ||
                            std::filesystem::exists("/tmp/.X" + number + "-lock");
        if (!served) return ":" + number;
    }
}

}  // namespace testsupport
