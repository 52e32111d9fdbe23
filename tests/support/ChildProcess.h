#pragma once
// A program run as a child process in a test, with an environment of the test's making
// (the sanitizers' settings passed on), its output read line by line as it comes.

#include <chrono>
#include <string>
#include <sys/types.h>
#include <vector>

#include "support/WaitFor.h"

namespace testsupport {

class ChildProcess {
public:
    // Starts `argv` (argv[0] found on PATH when it has no '/') with `environment` alone
    // ("NAME=value" each) plus the sanitizer options of this process that it does not
    // set itself. stdin is /dev/null.
    ChildProcess(const std::vector<std::string>& argv, std::vector<std::string> environment);
    // A child still running is killed.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    bool started() const { return _pid > 0; }
    pid_t pid() const { return _pid; }

    // Reads output until a line of stdout (or of stderr, with `orStderr`) contains
    // `text` ("": any whole line); false when the child ends or `patience` passes first.
    bool waitForLine(const std::string& text, bool orStderr = false,
                     std::chrono::milliseconds patience = kWaitPatience);

    bool signal(int signal) const;
    // Reads the rest of the output and waits for the end; the raw wait status, or -1 when
    // the child did not end within `patience` (it is killed then).
    int finish(std::chrono::milliseconds patience = kWaitPatience);

    const std::string& out() const { return _out; }
    const std::string& err() const { return _err; }

private:
    // Reads what is there within `waitMs`; false once both streams are closed.
    bool readSome(int waitMs);
    bool lineWith(const std::string& text, bool orStderr) const;

    pid_t _pid = -1;
    int _outFd = -1;
    int _errFd = -1;
    std::string _out;
    std::string _err;
};

// "NAME=value" for each named variable this process has set.
std::vector<std::string> passedOn(const std::vector<std::string>& names);

}  // namespace testsupport
