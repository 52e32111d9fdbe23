/*
 * Runs a program with both output streams piped back, and collects what it writes in two growing
 * strings. The constructor spawns it. After that nothing is read in the background: the output
 * grows only while waitForLine or finish runs, since both drive readSome between checks of their
 * condition. A stream's descriptor turns -1 once it has closed, and the process id turns -1 once
 * finish has reaped the child, so the destructor cleans up only what is left.
 */
#include "support/ChildProcess.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace testsupport {

namespace {

bool hasLineWith(const std::string& text, const std::string& needle) {
    // Whole lines only: a line still being written is not looked at yet.
    const std::size_t end = text.rfind('\n');
    // With "up\nrea" only "up" is searched; an empty needle matches as soon as one newline has
    // come.
    return end != std::string::npos && text.substr(0, end).find(needle) != std::string::npos;
}

}  // namespace

std::vector<std::string> passedOn(const std::vector<std::string>& names) {
    std::vector<std::string> out;
    for (const std::string& name : names)
        if (const char* value = std::getenv(name.c_str())) out.push_back(name + "=" + value);
    return out;
}

ChildProcess::ChildProcess(const std::vector<std::string>& argv, std::vector<std::string> environment) {
    for (std::string& e : passedOn({"ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS", "TSAN_OPTIONS"})) {
        // The name keeps its '=', so a given "ASAN_OPTIONS_X=1" does not count as "ASAN_OPTIONS=".
        const std::string name = e.substr(0, e.find('=') + 1);
        bool given = false;
        for (const std::string& g : environment) given = given || g.rfind(name, 0) == 0;
        if (!given) environment.push_back(std::move(e));
    }
    int outPipe[2], errPipe[2];
    if (pipe2(outPipe, O_CLOEXEC) != 0) return;
    if (pipe2(errPipe, O_CLOEXEC) != 0) {
        close(outPipe[0]);
        close(outPipe[1]);
        return;
    }
    // These arrays point into the strings of argv and environment, so neither may change before
    // the spawn.
    std::vector<char*> args, env;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : environment) env.push_back(const_cast<char*>(e.c_str()));
    env.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copies made by dup2 lose the close-on-exec flag, so the child keeps just these and not
    // the pipes' own descriptors.
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);
    // The child starts with the default handling of every signal, whatever the test's is.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t all, none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    // A blocked signal stays blocked across exec, hence the empty mask as well.
    posix_spawnattr_setsigmask(&attr, &none);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t pid = -1;
    const int rc = posix_spawnp(&pid, args[0], &actions, &attr, args.data(), env.data());
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // While this process held a write end open, reading would never reach the end of the stream.
    close(outPipe[1]);
    close(errPipe[1]);
    _outFd = outPipe[0];
    _errFd = errPipe[0];
    if (rc == 0) _pid = pid;
}

ChildProcess::~ChildProcess() {
    if (_pid > 0) {
        kill(_pid, SIGKILL);
        waitpid(_pid, nullptr, 0);
    }
    if (_outFd >= 0) close(_outFd);
    if (_errFd >= 0) close(_errFd);
}

bool ChildProcess::readSome(int waitMs) {
    pollfd fds[2] = {{_outFd, POLLIN, 0}, {_errFd, POLLIN, 0}};
    if (_outFd < 0 && _errFd < 0) return false;
    // A timeout is no end of output: the streams still count as open.
    if (poll(fds, 2, waitMs) <= 0) return true;
    int* fdOf[2] = {&_outFd, &_errFd};
    std::string* textOf[2] = {&_out, &_err};
    for (int i = 0; i < 2; ++i) {
        // poll skips a negative descriptor and leaves its revents 0. A hangup may come without
        // POLLIN, and the read below then returns 0 and closes the stream.
        if (*fdOf[i] < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buffer[4096];
        const ssize_t n = read(*fdOf[i], buffer, sizeof buffer);
        if (n > 0) {
            textOf[i]->append(buffer, static_cast<std::size_t>(n));
        } else {
            close(*fdOf[i]);
            *fdOf[i] = -1;
        }
    }
    return _outFd >= 0 || _errFd >= 0;
}

bool ChildProcess::lineWith(const std::string& text, bool orStderr) const {
    return hasLineWith(_out, text) || (orStderr && hasLineWith(_err, text));
}

bool ChildProcess::waitForLine(const std::string& text, bool orStderr, std::chrono::milliseconds patience) {
    bool open = true;
    // The wait also stops when both streams close, so the line is looked for once more.
    return waitFor([&] { return lineWith(text, orStderr) || !open; }, [&] { open = readSome(50); }, patience) &&
           lineWith(text, orStderr);
}

    // Reads output until a line of stdout (or of stderr, with `orStderr`) contains
    // `text` ("": any whole line); false when the child ends or `patience` passes first.
    bool waitForLine(const std::string& text, bool orStderr = false,
                     std::chrono::milliseconds patience = kWaitPatience);
bool ChildProcess::signal(int signal) const { return _pid > 0 && kill(_pid, signal) == 0; }

int ChildProcess::finish(std::chrono::milliseconds patience) {
    if (_pid <= 0) return -1;
    int status = -1;
    bool ended = false;
    waitFor(
        [&] {
            // Reaped only once; asking again would fail, as the child is gone.
            if (!ended) ended = waitpid(_pid, &status, WNOHANG) == _pid;
            return ended && _outFd < 0 && _errFd < 0;
        },
        [&] { readSome(50); }, patience);
    if (!ended) return -1;
    // The system may reuse a reaped id, so the destructor must not kill it.
    _pid = -1;
    return status;
}

}  // namespace testsupport
