/*
 * Serves text commands over loopback TCP from one background thread, which multiplexes the
 * listener, a wake pipe and the clients through poll(). Bytes received gather per client until a
 * newline completes a line; dispatchLine() then looks up the command and runs it on that thread,
 * and reply() queues the answer on the client being served. Starting and stopping are serialised
 * by _lifeMutex, the command table has its own mutex, and _port doubles as the signal that tells
 * the thread a command has stopped the console.
 */
#include "app/Console.h"

#include "base/Log.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace engine {
namespace {

using Clock = std::chrono::steady_clock;

// One connection, owned by run(): there is no destructor, so whoever erases a Client closes its fd
// first.
struct Client {
    int fd = -1;
    std::string pending;  // bytes after the last newline
    std::string out;      // replies not yet taken by the client
    Clock::time_point lastHeard;
    bool overflowed = false;
};

// The client whose command the console thread is running: its replies are queued.
thread_local Client* t_current = nullptr;

// Sends what the socket takes now; false when the client has gone.
bool flush(Client& c) {
    while (!c.out.empty()) {
        ssize_t n = ::send(c.fd, c.out.data(), c.out.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n < 0 && errno == EINTR) continue;
        // A full socket is no failure: the unsent rest stays in out, and run() polls for POLLOUT
        // to continue later.
        if (n < 0) return errno == EAGAIN || errno == EWOULDBLOCK;
        c.out.erase(0, static_cast<std::size_t>(n));
    }
    return true;
}

// Resetting to -1 makes a second call do nothing, so stop() can run again without closing a number
// that has since been reused.
void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

}  // namespace

Console& Console::getInstance() {
    static Console instance;
    return instance;
}

Console::Console() {
    // The callback captures this; that holds because a Console can't be copied and owns the table
    // the callback sits in.
    addCommand({"help", "lists the commands", [this](int fd, const std::string&) { helpCommand(fd); }});
}

Console::~Console() { stop(); }

void Console::addCommand(const Command& command) {
    if (command.name.empty()) return;
    std::lock_guard lock(_commandsMutex);
    _commands[command.name] = command;
}

bool Console::hasCommand(const std::string& name) const {
    std::lock_guard lock(_commandsMutex);
    return _commands.count(name) != 0;
}

// Opens everything into locals first and stores it in the members only once all calls have
// succeeded, so a failure leaves the console as stop() left it: not listening.
bool Console::listenOnTCP(int port) {
    if (port < 0 || port > 65535) return false;
    // From a command the old thread is still running and can't be replaced.
    if (_thread.joinable() && std::this_thread::get_id() == _thread.get_id()) return false;
    // Must come before the lock: stop() takes the same non-recursive mutex and would deadlock
    // under it.
    stop();
    std::lock_guard lock(_lifeMutex);

    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        log::engine("Console: socket failed: %s", std::strerror(errno));
        return false;
    }
    int yes = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    // Loopback only: the console runs arbitrary commands and has no authentication.
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(fd, 8) != 0) {
        log::engine("Console: cannot listen on 127.0.0.1:%d: %s", port, std::strerror(errno));
        ::close(fd);
        return false;
    }
    // With port 0 the kernel chose the number, so the real one is read back from the socket.
    socklen_t len = sizeof addr;
    if (::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        ::close(fd);
        return false;
    }
    // Non-blocking, so that writing the wake byte can never hang stop().
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        ::close(fd);
        return false;
    }
    _listenFd = fd;
    _wakeRead = wake[0];
    _wakeWrite = wake[1];
    // Set before the thread starts: run() takes a negative port after a command as a request to
    // finish. The thread gets the descriptors by value and so needs no lock for them.
    _port = ntohs(addr.sin_port);
    _thread = std::thread([this, fd, wakeFd = wake[0]] { run(fd, wakeFd); });
    log::engine(log::Priority::Info, "Console: listening on 127.0.0.1:%d", _port.load());
    return true;
}

void Console::stop() {
    if (_thread.joinable() && std::this_thread::get_id() == _thread.get_id()) {
        // Called from a command: the thread can't join itself. It finishes after the
        // command returns; the next stop() or listenOnTCP() joins it.
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(_wakeWrite, &byte, 1);
        // Makes run() leave its loop after the current command. The descriptors stay open because
        // the thread still uses them.
        _port = -1;
        return;
    }
    std::lock_guard lock(_lifeMutex);
    if (_thread.joinable()) {
        char byte = 1;
        [[maybe_unused]] ssize_t n = ::write(_wakeWrite, &byte, 1);
        // Joined before the descriptors are closed, so the thread never polls a closed or reused
        // number.
        _thread.join();
    }
    closeFd(_listenFd);
    closeFd(_wakeRead);
    closeFd(_wakeWrite);
    _port = -1;
}

std::string Console::boundAddress() const {
    std::lock_guard lock(_lifeMutex);
    if (_port.load() < 0 || _listenFd < 0) return "";
    sockaddr_in addr{};
    socklen_t len = sizeof addr;
    if (::getsockname(_listenFd, reinterpret_cast<sockaddr*>(&addr), &len) != 0) return "";
    char text[INET_ADDRSTRLEN] = {};
    if (!::inet_ntop(AF_INET, &addr.sin_addr, text, sizeof text)) return "";
    return std::string(text) + ":" + std::to_string(ntohs(addr.sin_port));
}

// Each pass polls, serves the clients, removes the dropped ones and only then accepts, so places
// just freed count for a newcomer.
void Console::run(int listenFd, int wakeFd) {
    std::vector<Client> clients;
    std::vector<pollfd> fds;
    char buffer[4096];
    bool running = true;
    const Clock::duration idle = _idleTimeout;
    while (running) {
        fds.clear();
        fds.push_back({wakeFd, POLLIN, 0});
        fds.push_back({listenFd, POLLIN, 0});
        Clock::time_point wake = Clock::time_point::max();
        for (const Client& c : clients) {
            // POLLOUT is asked for only while replies wait; an idle socket is nearly always
            // writable and would make poll() return at once, over and over.
            fds.push_back({c.fd, static_cast<short>(POLLIN | (c.out.empty() ? 0 : POLLOUT)), 0});
            wake = std::min(wake, c.lastHeard + idle);
        }
        int timeoutMs = -1;
        if (wake != Clock::time_point::max()) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(wake - Clock::now()).count();
            // The +1 makes up for truncation: with 0.4 ms left, 0 would spin until the deadline, 1
            // sleeps past it. An overdue deadline gives 0; a 120 s one is waited for in slices of
            // at most 60 s.
            timeoutMs = static_cast<int>(std::clamp<long long>(left + 1, 0, 60'000));
        }
        if (::poll(fds.data(), fds.size(), timeoutMs) < 0) {
            if (errno == EINTR) continue;
            log::engine("Console: poll failed: %s", std::strerror(errno));
            break;
        }
        if (fds[0].revents) break;
        const Clock::time_point now = Clock::now();

        // fds[i + 2] is clients[i] until the drops below, so clients are only marked here.
        std::vector<bool> drop(clients.size(), false);
        for (std::size_t i = 0; i < clients.size() && running; ++i) {
            Client& c = clients[i];
            const short events = fds[i + 2].revents;
            if ((events & POLLOUT) && !flush(c)) {
                drop[i] = true;
                continue;
            }
            if (!(events & (POLLIN | POLLHUP | POLLERR))) {
                if (now - c.lastHeard >= idle) {
                    // Silent too long: its place is for someone else.
                    drop[i] = true;
                }
                continue;
            }
            ssize_t n = ::recv(c.fd, buffer, sizeof buffer, 0);
            if (n < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) continue;
            // Points into the clients vector, so it is cleared before anything is erased or added
            // there.
            t_current = &c;
            if (n <= 0) {
                // A last line without its newline still counts.
                if (!c.pending.empty() && c.pending.size() <= kMaxLineBytes) dispatchLine(c.fd, c.pending);
                t_current = nullptr;
                flush(c);
                drop[i] = true;
                continue;
            }
            c.lastHeard = now;
            c.pending.append(buffer, static_cast<std::size_t>(n));
            std::size_t start = 0;
            // Runs each complete line in order: "a\nb\nc" runs "a" and "b", leaves start at 4, and
            // the erase below keeps "c" for the next read.
            for (std::size_t nl; (nl = c.pending.find('\n', start)) != std::string::npos; start = nl + 1) {
                std::string line = c.pending.substr(start, nl - start);
                if (!line.empty() && line.back() == '\r') line.pop_back();
                if (line.size() > kMaxLineBytes) {
                    drop[i] = true;
                    break;
                }
                dispatchLine(c.fd, line);
                // A command may have stopped the console; a client not reading is dropped.
                if (_port.load() < 0) {
                    running = false;
                    break;
                }
                if (c.overflowed) break;
            }
            t_current = nullptr;
            if (c.overflowed) {
                log::engine("Console: a client stopped reading its replies, connection closed");
                drop[i] = true;
                continue;
            }
            // Only an overlong line can have set the mark by this point.
            if (drop[i]) {
                log::engine("Console: line too long, connection closed");
                continue;
            }
            c.pending.erase(0, start);
            // +1: room for the '\r' of a full-length line.
            if (c.pending.size() > kMaxLineBytes + 1) {
                log::engine("Console: line too long, connection closed");
                drop[i] = true;
            }
        }
        // Backwards, so that erasing one client leaves the indexes still to visit in step with
        // drop.
        for (std::size_t i = clients.size(); i-- > 0;) {
            if (!drop[i]) continue;
            ::close(clients[i].fd);
            clients.erase(clients.begin() + static_cast<std::ptrdiff_t>(i));
        }

        if (running && (fds[1].revents & POLLIN)) {
            int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd >= 0) {
                if (clients.size() >= kMaxClients) {
                    // Full: the newcomer takes the place of the one silent longest.
                    auto oldest = std::min_element(clients.begin(), clients.end(), [](const Client& a, const Client& b) {
                        return a.lastHeard < b.lastHeard;
                    });
                    ::close(oldest->fd);
                    clients.erase(oldest);
                }
                Client c;
                c.fd = fd;
                // Without this the default time, the clock's epoch, could make the newcomer look
                // silent for too long at once.
                c.lastHeard = Clock::now();
                clients.push_back(std::move(c));
            }
        }
    }
    // What fits into the sockets now goes; nobody is waited for.
    for (Client& c : clients) {
        flush(c);
        ::close(c.fd);
    }
}

// Splits at the first blank after the name and removes just that one: "  say  hi" gives the name
// "say" and the args " hi". A blank line does nothing.
void Console::dispatchLine(int fd, const std::string& line) {
    std::size_t begin = line.find_first_not_of(" \t");
    if (begin == std::string::npos) return;
    std::size_t end = line.find_first_of(" \t", begin);
    std::string name = line.substr(begin, end == std::string::npos ? std::string::npos : end - begin);
    std::string args = end == std::string::npos ? std::string() : line.substr(end + 1);

    // Copied under the lock and called after it is released, so a command may itself use the
    // table, as help does, and survives being replaced while it runs.
    std::function<void(int, const std::string&)> callback;
    {
        std::lock_guard lock(_commandsMutex);
        auto it = _commands.find(name);
        if (it != _commands.end()) callback = it->second.callback;
    }
    if (!callback) {
        // The name is sent back to the one who typed it, never to the log.
        if (fd >= 0) reply(fd, "unknown command: " + name + "\n");
        return;
    }
    try {
        callback(fd, args);
    } catch (...) {
        // A faulty command must not take the console thread (and the game) down.
        if (fd >= 0) reply(fd, "command failed: " + name + "\n");
    }
}

void Console::reply(int fd, const std::string& text) {
    if (fd < 0) return;
    // Queues only for the client being served on this thread; other descriptors take the direct
    // path below.
    if (Client* c = t_current; c && c->fd == fd) {
        if (c->overflowed) return;
        c->out += text;
        flush(*c);
        // Measured after the flush, so only what the socket refused counts. Once over the limit,
        // later replies are discarded and run() closes the connection.
        if (c->out.size() > kMaxPendingReply) {
            c->overflowed = true;
            c->out.clear();
        }
        return;
    }
    const char* data = text.data();
    std::size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::send(fd, data, left, MSG_NOSIGNAL);
        // Not a socket, such as a pipe or a terminal: plain write() serves instead.
        if (n < 0 && errno == ENOTSOCK) n = ::write(fd, data, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return;
        }
        data += n;
        left -= static_cast<std::size_t>(n);
    }
}

// The text is built under the lock but sent after it, so a slow receiver can't hold up
// addCommand(). The map yields the names sorted, as in "help - lists the commands".
void Console::helpCommand(int fd) {
    std::string text;
    {
        std::lock_guard lock(_commandsMutex);
        for (const auto& [name, command] : _commands) text += name + (command.help.empty() ? "" : " - " + command.help) + "\n";
    }
    reply(fd, text);
}

// Before :: only namespaces and types are looked up, so this method's own name doesn't hide the
// log namespace.
void Console::log(const std::string& text) { log::console(text); }

}  // namespace engine
