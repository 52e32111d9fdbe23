/*
 * Starts a child process joined to the game by a socket pair and exchanges framed messages with it
 * without blocking. Outgoing messages are encoded into one buffer, and flush() writes as much of
 * it as the socket takes; receive() flushes first, so calling it regularly also moves queued
 * output along. Incoming bytes go through the message reader to the caller's callback. Shutdown
 * runs in steps: end() sets a deadline, flush() closes the sending side once the queue is empty,
 * and exited() must be polled, since it both reaps the child and enforces the deadline.
 */
#include "app/WebHostProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::platform {

namespace {

// What one receive() reads at most, so a chatty host cannot hold up a frame.
constexpr std::size_t kMaxReadPerCall = 256 * 1024;

}  // namespace

std::unique_ptr<WebHostProcess> WebHostProcess::start(const std::vector<std::string>& argv,
                                                      const std::vector<std::string>& environment,
                                                      std::string& why) {
    if (argv.empty()) return (why = "no program"), nullptr;
    int fds[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) return (why = std::strerror(errno)), nullptr;
    // posix_spawn wants mutable char pointers, so the strings are copied; the pointer arrays refer
    // into these copies, which must stay unchanged until the spawn returns.
    std::vector<std::string> args = argv, env = environment;
    std::vector<char*> argp, envp;
    for (std::string& a : args) argp.push_back(a.data());
    argp.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The host's end as its descriptor 3 (a dup2 clears close-on-exec; it is the only one).
    posix_spawn_file_actions_adddup2(&actions, fds[1], 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group, so a Ctrl-C at the terminal stops the game, which then ends
    // the host; and no signal blocked or caught as the game's threads have them.
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    sigdelset(&all, SIGKILL);
    sigdelset(&all, SIGSTOP);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETPGROUP);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, args[0].c_str(), &actions, &attributes, argp.data(), envp.data());
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // The child holds its own copy by now. Were this one kept open, the game would never see the
    // end of the stream when the host exits.
    close(fds[1]);
    // posix_spawn returns the error number itself, so errno is not consulted here.
    if (rc != 0) {
        close(fds[0]);
        why = std::strerror(rc);
        return nullptr;
    }
    fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
    return std::unique_ptr<WebHostProcess>(new WebHostProcess(pid, fds[0]));
}

WebHostProcess::~WebHostProcess() {
    if (_fd >= 0) close(_fd);
    if (!_exited) waitpid(_pid, &_status, WNOHANG);
}

void WebHostProcess::send(const webhost::Message& message) {
    if (_closed || _ending) return;
    if (!webhost::encode(message, _out)) return;
    flush();
}

// `_outSent` marks how much of `_out` has gone: with 100 bytes queued and 60 taken, the next call
// resumes at byte 60.
void WebHostProcess::flush() {
    while (_fd >= 0 && _outSent < _out.size()) {
        // MSG_NOSIGNAL turns a write to a closed peer into an error return; otherwise SIGPIPE
        // could end the game.
        const ssize_t n = ::send(_fd, _out.data() + _outSent, _out.size() - _outSent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0) {
            _outSent += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
        // The host has gone: nothing sent will be read.
        _out.clear();
        _outSent = 0;
        _closed = true;
        return;
    }
    if (_outSent == _out.size()) {
        _out.clear();
        _outSent = 0;
        // Only the sending direction closes, so the host's last messages can still be received.
        if (_ending && _fd >= 0) shutdown(_fd, SHUT_WR);
    }
}

bool WebHostProcess::receive(const std::function<void(webhost::Message&)>& on) {
    flush();
    char buffer[16 * 1024];
    std::size_t total = 0;
    // The limit is tested before each read, so a call can overshoot it by less than one buffer: a
    // read starting at 262143 bytes may end at 278527.
    while (!_closed && _fd >= 0 && total < kMaxReadPerCall) {
        const ssize_t n = recv(_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            _reader.feed(buffer, static_cast<std::size_t>(n));
            total += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        _closed = true;  // the end of the stream, or a broken one
    }
    // Runs even when the stream has just ended, so whole messages that came before the close are
    // still delivered.
    webhost::Message m;
    while (_reader.next(m)) on(m);
    if (_reader.broken()) _closed = true;
    if (_closed && _fd >= 0) {
        close(_fd);
        _fd = -1;
    }
    return !_closed;
}

void WebHostProcess::end(std::chrono::milliseconds grace) {
    // A repeated call keeps the first deadline.
    if (_ending) return;
    _ending = true;
    _killAt = std::chrono::steady_clock::now() + grace;
    flush();
}

bool WebHostProcess::exited() {
    if (_exited) return true;
    const pid_t r = waitpid(_pid, &_status, WNOHANG);
    // ECHILD means there is no such child left to wait for, which counts as ended.
    if (r == _pid || (r < 0 && errno == ECHILD)) {
        _exited = true;
        return true;
    }
    if (_ending && std::chrono::steady_clock::now() >= _killAt) {
        kill(_pid, SIGKILL);
        // Moving the deadline out of reach sends the kill once; a later call reaps the process.
        _killAt = std::chrono::steady_clock::time_point::max();
    }
    return false;
}

}  // namespace engine::platform
