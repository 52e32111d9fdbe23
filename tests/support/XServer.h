#pragma once
// An X server of the test process's own (Xvfb), for tests of a real window. Started on
// first use and kept for the life of the process (GTK, once up, keeps its connection);
// it points DISPLAY at itself and clears WAYLAND_DISPLAY. A test skips, saying why, where
// none can be started.

#include <string>

#include <sys/types.h>

namespace testsupport {

class XServer {
public:
    static XServer& instance();
    bool ok() const { return _display >= 0; }
    const std::string& why() const { return _why; }
    // ":N"
    std::string display() const { return ":" + std::to_string(_display); }

    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

private:
    XServer();
    ~XServer();
    void stop();

    pid_t _pid = -1;
    int _display = -1;
    std::string _why;
};

// ":N" for a display number that no X server of this machine serves (no socket, no lock).
std::string unservedDisplay();

}  // namespace testsupport
