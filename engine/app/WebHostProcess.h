#pragma once
// One web host process, seen from the game: started with a socket at its descriptor 3,
// spoken to in WebHostProtocol messages, and never waited on. Sending queues what the
// socket cannot take now; receiving reads what has come; the end is watched for, and a
// host that outstays its grace after being told to end is killed.

#include <sys/types.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/WebHostProtocol.h"

namespace engine::platform {

class WebHostProcess {
public:
    // `argv[0]` is the program's path; `environment` its whole environment. Null, with
    // the system's reason in `why`, when it cannot be started.
    static std::unique_ptr<WebHostProcess> start(const std::vector<std::string>& argv,
                                                 const std::vector<std::string>& environment, std::string& why);
    // Its end of the socket closes, which a host takes as the word to end; a host still
    // running is reaped later by nobody, so callers end() and wait for exited() first.
    ~WebHostProcess();
    WebHostProcess(const WebHostProcess&) = delete;
    WebHostProcess& operator=(const WebHostProcess&) = delete;

    // Queued and written as far as the socket takes it now; the rest at later calls.
    void send(const webhost::Message& message);
    // Calls `on` for every whole message that has come; the socket is read without
    // waiting, at most a bounded amount a call. False once the host has closed its end or
    // said something that is not a message: nothing more will come.
    bool receive(const std::function<void(webhost::Message&)>& on);
    // Told to end: the socket's sending side closes once what is queued has gone, and
    // `grace` after now the process is killed if it has not ended.
    void end(std::chrono::milliseconds grace);
    // The process has ended (looked at without waiting, and reaped then).
    bool exited();
    // How it ended, as waitpid says; meaningful once exited().
    int waitStatus() const { return _status; }

private:
    WebHostProcess(pid_t pid, int fd) : _pid(pid), _fd(fd) {}
    void flush();

    pid_t _pid;
    int _fd;
    webhost::MessageReader _reader;
    std::vector<char> _out;
    std::size_t _outSent = 0;
    bool _closed = false;  // nothing more comes from the host
    bool _ending = false;
    bool _exited = false;
    int _status = 0;
    std::chrono::steady_clock::time_point _killAt{};
};

}  // namespace engine::platform
