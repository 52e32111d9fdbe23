#pragma once
// An X server of the process's own (Xvfb, 1366 x 768), started on first use and named in
// DISPLAY for the rest of the process, since GTK keeps its connection until the process
// ends. Where Xvfb is missing or does not start, ok() is false and why() says so.

#include <sys/types.h>

#include <string>

namespace testsupport {

class XServer {
public:
    static XServer& instance();
    bool ok() const { return _display >= 0; }
    const std::string& why() const { return _why; }

private:
    XServer();
    ~XServer();
    void stop();

    pid_t _pid = -1;
    int _display = -1;
    std::string _why;
};

}  // namespace testsupport
