#pragma once
// The engine's debug console: a line-based command server on 127.0.0.1 (never on an outside
// interface), for poking at a running game from a terminal (`nc 127.0.0.1 PORT`).
// Connections are served by one background thread; command callbacks run on that thread.
// Command arguments are never logged: they may hold a password. No client can hold the
// thread up: sockets never block, a client whose unread replies pile up past
// kMaxPendingReply is dropped, one silent for the idle timeout is closed, and when all
// kMaxClients places are taken a newcomer takes the place of the one silent longest.

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>

namespace engine {

class Console {
public:
    struct Command {
        std::string name;
        std::string help;
        std::function<void(int fd, const std::string& args)> callback;
    };

    // Longest accepted line, without its newline; a client that sends more is dropped.
    static constexpr std::size_t kMaxLineBytes = 4096;
    // Replies a client has not read yet, beyond which it is dropped.
    static constexpr std::size_t kMaxPendingReply = 64 * 1024;
    static constexpr std::size_t kMaxClients = 8;
    static constexpr int kDefaultIdleSeconds = 120;

    static Console& getInstance();

    Console();
    ~Console();
    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

    // Adds or replaces a command by name (an empty name is ignored).
    void addCommand(const Command& command);
    bool hasCommand(const std::string& name) const;

    // Listens on 127.0.0.1:port (0 picks a free port; see port()). Stops a previous listener
    // first. False when the port can't be opened, or when called from a command.
    bool listenOnTCP(int port);
    // Closes the listener and every connection and joins the thread. Safe to call twice.
    void stop();
    // How long a connection may stay silent before it is closed; for the next listen.
    void setIdleTimeout(std::chrono::milliseconds timeout) { _idleTimeout = timeout; }
    bool isListening() const { return _port.load() >= 0; }
    // The bound port, -1 when not listening.
    int port() const { return _port.load(); }
    // "address:port" of the listening socket as the kernel reports it; "" when not listening.
    std::string boundAddress() const;

    // Runs one line: the first word names the command, the rest after the single separating
    // space is its args, unchanged. Replies go to fd when fd >= 0.
    void dispatchLine(int fd, const std::string& line);
    // Writes text to a client without raising SIGPIPE if it has gone. From a command run
    // by the console thread it is queued for that client, never waited on.
    static void reply(int fd, const std::string& text);

    void log(const std::string& text);

private:
    void run(int listenFd, int wakeFd);
    void helpCommand(int fd);

    mutable std::mutex _commandsMutex;
    std::map<std::string, Command> _commands;

    mutable std::mutex _lifeMutex;  // serialises listen / stop, guards the fds
    std::thread _thread;
    int _listenFd = -1;
    int _wakeWrite = -1;  // a byte here tells the thread to finish
    int _wakeRead = -1;
    std::atomic<int> _port{-1};
    std::chrono::milliseconds _idleTimeout{std::chrono::seconds(kDefaultIdleSeconds)};
};

}  // namespace engine
