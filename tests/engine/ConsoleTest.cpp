/*
 * Tests the engine's Console in two ways: by calling dispatchLine directly, with a pipe or -1 in
 * place of a client, and over real loopback sockets served by the console's own thread. Recorder
 * commands store their arguments under a mutex, so a socket test first waits for a count and then
 * compares a copy. Port 0 lets the kernel pick a free port, which the test reads back before it
 * connects. Client reads time out after ten seconds, so a silent server shows up as a failed
 * expectation.
 */
#include <gtest/gtest.h>

#include "app/Console.h"
#include "base/Log.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

using engine::Console;

namespace {

// Calls seen by a command, collected from the console thread. Declare it before the
// Console, so it outlives the thread that calls it.
struct Recorder {
    // Guards args, which the console thread appends to while the test thread reads.
    std::mutex mutex;
    std::condition_variable cv;
    std::vector<std::string> args;

    // The callback keeps a pointer to this Recorder, and an empty answer means it records without
    // replying.
    Console::Command command(const std::string& name, const std::string& answer = "") {
        return {name, "records its args", [this, answer](int fd, const std::string& a) {
                    // The reply goes out before the arguments are stored, so a client that has
                    // read its answer may still be ahead of args. Socket tests therefore call
                    // waitFor before they take a snapshot.
                    if (!answer.empty()) Console::reply(fd, answer);
                    std::lock_guard lock(mutex);
                    args.push_back(a);
                    cv.notify_all();
                }};
    }
    // The wait bound only keeps a broken build from hanging; nothing asserts on time.
    bool waitFor(std::size_t count) {
        // The count is the total since the Recorder was made, not since the last wait: a test that
        // waited for 4 waits for 5 to see one more call. Returns false if the bound runs out
        // first.
        std::unique_lock lock(mutex);
        return cv.wait_for(lock, std::chrono::seconds(10), [&] { return args.size() >= count; });
    }
    std::vector<std::string> snapshot() {
        std::lock_guard lock(mutex);
        return args;
    }
};

// Returns a connected socket that the caller must close, or -1 when no connection could be made.
// StopJoinsAndClosesEverything uses that -1 as its sign that nobody listens any more.
int connectTo(int port) {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    timeval tv{10, 0};  // a hung server fails the test instead of blocking it
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(static_cast<uint16_t>(port));
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// One send may take only part of the text, hence the loop. MSG_NOSIGNAL turns a write to a closed
// connection into an error instead of a SIGPIPE that would end the test process. Errors just stop
// the sending, because some tests expect the server to hang up midway.
void sendAll(int fd, const std::string& text) {
    std::size_t off = 0;
    while (off < text.size()) {
        ssize_t n = ::send(fd, text.data() + off, text.size() - off, MSG_NOSIGNAL);
        if (n <= 0) return;
        off += static_cast<std::size_t>(n);
    }
}

// Reads until the text holds `lines` newlines or the peer closes.
std::string readLines(int fd, int lines) {
    std::string out;
    char buf[1024];
    // One recv may bring more lines than were asked for, and they are all returned, so an exact
    // comparison also catches surplus output that came along. After a timeout or a close the
    // partial text is returned.
    while (std::count(out.begin(), out.end(), '\n') < lines) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    return out;
}

// True once the server has closed our connection (EOF rather than a timeout).
bool closedByPeer(int fd) {
    char buf[256];
    for (;;) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n == 0) return true;
        // A reset counts as closed too: TCP may send one instead of a plain end when the server
        // closes with our bytes still unread. A receive timeout gives a different errno and so
        // returns false.
        if (n < 0) return errno == ECONNRESET;
    }
}

// Pipe standing in for a client: what dispatchLine replies can be read back.
struct ReplyPipe {
    int fds[2] = {-1, -1};
    // Non-blocking, because the write end stays open: a read on the empty pipe then fails at once
    // and ends drain, where a blocking one would wait forever.
    ReplyPipe() { EXPECT_EQ(::pipe2(fds, O_NONBLOCK | O_CLOEXEC), 0); }
    ~ReplyPipe() {
        ::close(fds[0]);
        ::close(fds[1]);
    }
    int writeEnd() const { return fds[1]; }
    // Takes what has been written since the last drain, so each check sees only newer replies.
    std::string drain() {
        std::string out;
        char buf[4096];
        ssize_t n;
        while ((n = ::read(fds[0], buf, sizeof buf)) > 0) out.append(buf, static_cast<std::size_t>(n));
        return out;
    }
};

TEST(Console, DispatchSplitsTheNameAndKeepsArgsVerbatim) {
    struct Case {
        std::string line;
        std::string args;
    };
    // Exactly one space after the name is the separator and the rest belongs to the arguments.
    // "say  two leading spaces" has two, so one stays in front of "two". Spaces before the name
    // are skipped.
    const Case cases[] = {
        {"say hello world", "hello world"},
        {"say  two leading spaces", " two leading spaces"},
        {"say trailing  ", "trailing  "},
        {"say", ""},
        {"say ", ""},
        {"say a\tb \"quoted\" 'x'; rm -rf", "a\tb \"quoted\" 'x'; rm -rf"},
        {"  say indented", "indented"},
    };
    Recorder rec;
    Console console;
    console.addCommand(rec.command("say"));
    for (const Case& c : cases) console.dispatchLine(-1, c.line);
    std::vector<std::string> expected;
    for (const Case& c : cases) expected.push_back(c.args);
    // No wait is needed here: dispatchLine runs the command on the calling thread, so all the
    // calls are recorded by now.
    EXPECT_EQ(rec.snapshot(), expected);
}

TEST(Console, UnknownCommandsAndBlankLinesAreAnswered) {
    Recorder rec;
    Console console;
    console.addCommand(rec.command("say"));
    ReplyPipe pipe;

    // "sayx" starts with a known name but must not match it: names are compared whole.
    console.dispatchLine(pipe.writeEnd(), "sayx hello");
    EXPECT_NE(pipe.drain().find("unknown command"), std::string::npos);
    console.dispatchLine(pipe.writeEnd(), "   ");
    console.dispatchLine(pipe.writeEnd(), "");
    // Blank and empty lines produce no reply at all, not even "unknown command".
    EXPECT_EQ(pipe.drain(), "");
    console.dispatchLine(-1, "nosuch");  // no client to answer: nothing breaks
    EXPECT_TRUE(rec.snapshot().empty());
}

TEST(Console, HelpListsEveryCommand) {
    Console console;
    // "help" is there before anything has been added.
    EXPECT_TRUE(console.hasCommand("help"));
    console.addCommand({"fps", "shows the frame rate", [](int, const std::string&) {}});
    // An empty name could never be typed, since a blank line dispatches nothing; the command is
    // dropped, as hasCommand("") shows below.
    console.addCommand({"", "nameless commands are refused", [](int, const std::string&) {}});
    EXPECT_TRUE(console.hasCommand("fps"));
    EXPECT_FALSE(console.hasCommand(""));
    EXPECT_FALSE(console.hasCommand("fp"));

    ReplyPipe pipe;
    console.dispatchLine(pipe.writeEnd(), "help");
    std::string text = pipe.drain();
    EXPECT_NE(text.find("fps - shows the frame rate\n"), std::string::npos) << text;
    EXPECT_NE(text.find("help"), std::string::npos) << text;
}

// Names are unique keys: a second command named "go" takes the place of the first, whose callback
// is not called again.
TEST(Console, AddingAgainReplacesTheCommand) {
    Recorder first, second;
    Console console;
    console.addCommand(first.command("go"));
    console.addCommand(second.command("go"));
    console.dispatchLine(-1, "go now");
    EXPECT_TRUE(first.snapshot().empty());
    EXPECT_EQ(second.snapshot(), std::vector<std::string>{"now"});
}

// On the console thread an exception leaving the callback would terminate the whole process, so
// dispatchLine has to catch it and tell the client that the command failed.
TEST(Console, AThrowingCommandDoesNotEscape) {
    Console console;
    console.addCommand({"boom", "", [](int, const std::string&) { throw std::runtime_error("bad"); }});
    ReplyPipe pipe;
    EXPECT_NO_THROW(console.dispatchLine(pipe.writeEnd(), "boom"));
    EXPECT_NE(pipe.drain().find("failed"), std::string::npos);
}

TEST(Console, ServesCommandsOverLoopbackTcp) {
    Recorder rec;
    Console console;
    console.addCommand(rec.command("echo", "done\n"));
    ASSERT_TRUE(console.listenOnTCP(0));
    ASSERT_GT(console.port(), 0);

    int fd = connectTo(console.port());
    ASSERT_GE(fd, 0);
    // The line ends in \r\n, and the \r must not show up in the recorded arguments. Of the two
    // spaces, the second is kept.
    sendAll(fd, "echo  exact args \"q\"\r\n");
    EXPECT_EQ(readLines(fd, 1), "done\n");
    // Two lines in one packet, then one line split over three.
    sendAll(fd, "echo one\necho two\n");
    // The pieces have to be buffered per connection until the newline arrives; together they make
    // "echo three".
    sendAll(fd, "ech");
    sendAll(fd, "o thr");
    sendAll(fd, "ee\n");
    sendAll(fd, "nope\n");
    // Replies come in the order of the lines: three from echo and one for "nope", which never
    // reaches the recorder. That is why the wait below counts 4 calls, the first echo included.
    EXPECT_EQ(readLines(fd, 4), "done\ndone\ndone\nunknown command: nope\n");
    ASSERT_TRUE(rec.waitFor(4));
    EXPECT_EQ(rec.snapshot(), (std::vector<std::string>{" exact args \"q\"", "one", "two", "three"}));

    // A last line without its newline still runs when the client closes its side.
    sendAll(fd, "echo last");
    ::shutdown(fd, SHUT_WR);
    ASSERT_TRUE(rec.waitFor(5));
    EXPECT_EQ(rec.snapshot().back(), "last");
    ::close(fd);
    console.stop();
}

// Both clients are connected before either sends, and a stays open while b is read. A server that
// finished with one client before turning to the next would leave b without an answer.
TEST(Console, ServesSeveralClientsAtOnce) {
    Recorder rec;
    Console console;
    console.addCommand(rec.command("hi", "ok\n"));
    ASSERT_TRUE(console.listenOnTCP(0));
    int a = connectTo(console.port());
    int b = connectTo(console.port());
    ASSERT_GE(a, 0);
    ASSERT_GE(b, 0);
    sendAll(a, "hi from a\n");
    sendAll(b, "hi from b\n");
    EXPECT_EQ(readLines(a, 1), "ok\n");
    EXPECT_EQ(readLines(b, 1), "ok\n");
    ::close(a);
    ::close(b);
    console.stop();
}

TEST(Console, BindsToLoopbackOnly) {
    Console console;
    ASSERT_TRUE(console.listenOnTCP(0));
    const int port = console.port();
    EXPECT_EQ(console.boundAddress(), "127.0.0.1:" + std::to_string(port));

    // The kernel's own table: our listener (state 0A) is on 0100007F (127.0.0.1) and on
    // no other address.
    std::ifstream tcp("/proc/net/tcp");
    std::string line;
    std::vector<std::string> listeners;
    // The table writes ports as four upper-case hex digits, so port 8080 would be "1F90".
    char portHex[8];
    std::snprintf(portHex, sizeof portHex, "%04X", port);
    while (std::getline(tcp, line)) {
        char local[64] = {}, remote[64] = {};
        unsigned state = 0;
        // Reads the local address, the remote address and the state, skipping the slot number. The
        // heading line does not yield three fields and is passed over.
        if (std::sscanf(line.c_str(), " %*d: %63s %63s %x", local, remote, &state) != 3) continue;
        std::string l(local);
        // An entry looks like "0100007F:1F90": eight address digits, a colon, then the port from
        // index 9. The size check keeps substr from throwing on a shorter field.
        if (state == 0x0A && l.size() > 9 && l.substr(9) == portHex) listeners.push_back(l.substr(0, 8));
    }
    // A listener on every interface would appear as 00000000, and a second one would make the list
    // longer; either fails the comparison.
    EXPECT_EQ(listeners, std::vector<std::string>{"0100007F"});
    console.stop();
}

TEST(Console, OverlongLinesCloseTheConnection) {
    Recorder rec;
    Console console;
    console.addCommand(rec.command("say", "ok\n"));
    ASSERT_TRUE(console.listenOnTCP(0));

    struct Case {
        const char* name;
        std::string data;
    };
    // The command name and its space add 4 bytes to kMaxLineBytes of text. The other case sends no
    // newline, so the server has to give up on the length alone.
    const std::string words = "say " + std::string(Console::kMaxLineBytes, 'w');  // 4 over the limit
    const Case cases[] = {
        {"no newline", std::string(Console::kMaxLineBytes + 100, 'x')},
        {"with newline", words + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int fd = connectTo(console.port());
        ASSERT_GE(fd, 0);
        sendAll(fd, c.data);
        EXPECT_TRUE(closedByPeer(fd));
        ::close(fd);
    }
    // Neither line may run, not even cut down to the limit.
    EXPECT_TRUE(rec.snapshot().empty());

    // Exactly at the limit is fine.
    int fd = connectTo(console.port());
    ASSERT_GE(fd, 0);
    // "say " takes 4 bytes and the arguments kMaxLineBytes - 4, which makes exactly kMaxLineBytes.
    // The newline does not count towards the limit.
    const std::string args(Console::kMaxLineBytes - 4, 'a');
    sendAll(fd, "say " + args + "\n");
    EXPECT_EQ(readLines(fd, 1), "ok\n");
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_EQ(rec.snapshot()[0], args);
    ::close(fd);
    console.stop();
}

TEST(Console, NeverLogsCommandArguments) {
    // Echo and capture belong to the whole process, so they are put back after the block for the
    // tests that follow.
    engine::log::setEchoToStderr(false);
    engine::log::clearCaptured();
    engine::log::startCapture();
    {
        // The inner block destroys the console before capture stops, so whatever it logs while
        // shutting down is checked as well.
        Recorder rec;
        Console console;
        console.addCommand(rec.command("login", "welcome\n"));
        ASSERT_TRUE(console.listenOnTCP(0));
        int fd = connectTo(console.port());
        ASSERT_GE(fd, 0);
        sendAll(fd, "login admin hunter2-secret\n");
        sendAll(fd, "typo hunter3-secret\n");
        EXPECT_EQ(readLines(fd, 2), "welcome\nunknown command: typo\n");
        // An overlong line takes a different path from a command that runs, and its content must
        // stay out of the log there too.
        sendAll(fd, "login " + std::string(Console::kMaxLineBytes, 'z') + "hunter4-secret\n");
        EXPECT_TRUE(closedByPeer(fd));
        ::close(fd);
        console.log("plain console line");
    }
    engine::log::stopCapture();
    auto entries = engine::log::captured();
    engine::log::clearCaptured();
    engine::log::setEchoToStderr(true);

    bool sawConsoleLine = false;
    for (const auto& e : entries) {
        // "hunter" is common to all three secrets, and "zzzz" would reveal an excerpt of the
        // overlong line.
        EXPECT_EQ(e.text.find("hunter"), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find("zzzz"), std::string::npos) << e.text;
        sawConsoleLine |= e.channel == engine::log::Entry::Channel::Console && e.text == "plain console line";
    }
    // Proves that capture was working; with nothing captured, the checks in the loop would pass
    // without testing anything.
    EXPECT_TRUE(sawConsoleLine);
}

TEST(Console, StopJoinsAndClosesEverything) {
    Recorder rec;
    Console console;
    console.addCommand(rec.command("x", "ok\n"));
    ASSERT_TRUE(console.listenOnTCP(0));
    const int port = console.port();
    int client = connectTo(port);
    ASSERT_GE(client, 0);
    sendAll(client, "x\n");
    ASSERT_EQ(readLines(client, 1), "ok\n");

    console.stop();
    EXPECT_FALSE(console.isListening());
    EXPECT_EQ(console.port(), -1);
    EXPECT_EQ(console.boundAddress(), "");
    EXPECT_TRUE(closedByPeer(client));  // open connections are closed too
    ::close(client);
    // The listening socket is gone, so the kernel refuses the connection.
    EXPECT_EQ(connectTo(port), -1);
    console.stop();  // twice is harmless

    // And it can listen again.
    ASSERT_TRUE(console.listenOnTCP(0));
    // The port is asked for again, since listening on 0 may give a different one each time.
    int again = connectTo(console.port());
    ASSERT_GE(again, 0);
    sendAll(again, "x\n");
    EXPECT_EQ(readLines(again, 1), "ok\n");
    ::close(again);
}

TEST(Console, AClientThatNeverReadsIsDroppedAndHoldsUpNobody) {
    Recorder rec;
    Console console;
    const std::string big(16 * 1024, 'r');
    console.addCommand({"big", "", [&](int fd, const std::string&) { Console::reply(fd, big + "\n"); }});
    console.addCommand(rec.command("x", "ok\n"));
    ASSERT_TRUE(console.listenOnTCP(0));
    int hog = connectTo(console.port());
    ASSERT_GE(hog, 0);
    // Far more replies than any socket buffer holds, none of them read.
    std::string flood;
    // The requests are small, 400 x 4 = 1600 bytes, but the replies come to 400 x 16385 bytes,
    // about 6.5 MB.
    for (int i = 0; i < 400; ++i) flood += "big\n";
    sendAll(hog, flood);
    int other = connectTo(console.port());
    ASSERT_GE(other, 0);
    sendAll(other, "x\n");
    EXPECT_EQ(readLines(other, 1), "ok\n");
    // First reads away the replies that did get through, then finds the end of the connection.
    EXPECT_TRUE(closedByPeer(hog));
    // And stop is not held up by anyone.
    sendAll(other, flood);
    // Runs on another thread so that a stop that hangs can be reported once the ten seconds are
    // over.
    auto stopped = std::async(std::launch::async, [&] { console.stop(); });
    EXPECT_EQ(stopped.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    stopped.wait();
    ::close(hog);
    ::close(other);
}

TEST(Console, IdleConnectionsAreClosedAndNeverLockOthersOut) {
    Recorder rec;
    Console console;
    console.addCommand(rec.command("x", "ok\n"));
    ASSERT_TRUE(console.listenOnTCP(0));
    // Every place taken by a silent client: a newcomer still gets in, in place of the
    // one silent longest.
    std::vector<int> idle;
    for (std::size_t i = 0; i < Console::kMaxClients; ++i) {
        idle.push_back(connectTo(console.port()));
        ASSERT_GE(idle.back(), 0);
    }
    int late = connectTo(console.port());
    ASSERT_GE(late, 0);
    sendAll(late, "x\n");
    EXPECT_EQ(readLines(late, 1), "ok\n");
    // The front connection was opened first, so it has been silent longest and is the one that
    // gives up its place.
    EXPECT_TRUE(closedByPeer(idle.front()));
    for (int fd : idle) ::close(fd);
    ::close(late);
    console.stop();

    // A client silent for the idle timeout is closed.
    console.setIdleTimeout(std::chrono::milliseconds(100));
    ASSERT_TRUE(console.listenOnTCP(0));
    int quiet = connectTo(console.port());
    ASSERT_GE(quiet, 0);
    // The client's own timeout is ten seconds against the server's 100 ms, and closedByPeer
    // returns false on a timeout, so true means the server closed it.
    EXPECT_TRUE(closedByPeer(quiet));
    ::close(quiet);
    console.stop();
}

TEST(Console, ACommandMayStopTheConsole) {
    Recorder rec;
    Console console;
    // Here stop runs on the console's own thread, which cannot join itself; that is left to the
    // stop call at the end of the test.
    console.addCommand({"quit", "", [&](int fd, const std::string& args) {
                            Console::reply(fd, "bye\n");
                            console.stop();
                            // Recorded after stop has returned, so once waitFor succeeds the test
                            // knows stop is done and can check the port.
                            rec.command("quit").callback(fd, args);
                        }});
    ASSERT_TRUE(console.listenOnTCP(0));
    int fd = connectTo(console.port());
    ASSERT_GE(fd, 0);
    sendAll(fd, "quit now\n");
    EXPECT_EQ(readLines(fd, 1), "bye\n");
    ASSERT_TRUE(rec.waitFor(1));
    EXPECT_TRUE(closedByPeer(fd));
    ::close(fd);
    EXPECT_EQ(console.port(), -1);
    console.stop();  // joins the finished thread
}

TEST(Console, BusyPortIsRefused) {
    int blocker = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(blocker, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(blocker, reinterpret_cast<sockaddr*>(&addr), sizeof addr), 0);
    ASSERT_EQ(::listen(blocker, 1), 0);
    socklen_t len = sizeof addr;
    // The blocker was bound to port 0, so its real port has to be read back before the console can
    // be pointed at it.
    ASSERT_EQ(::getsockname(blocker, reinterpret_cast<sockaddr*>(&addr), &len), 0);

    engine::log::setEchoToStderr(false);
    Console console;
    EXPECT_FALSE(console.listenOnTCP(ntohs(addr.sin_port)));
    EXPECT_FALSE(console.isListening());
    // Ports outside 0 to 65535 must be refused, not narrowed: 70000 cut to 16 bits would become
    // port 4464.
    EXPECT_FALSE(console.listenOnTCP(-1));
    EXPECT_FALSE(console.listenOnTCP(70000));
    engine::log::setEchoToStderr(true);
    ::close(blocker);
}

TEST(Console, SingletonIsOneInstance) {
    EXPECT_EQ(&Console::getInstance(), &Console::getInstance());
    // The shared instance has the built-in command as well, with no set-up by the caller.
    EXPECT_TRUE(Console::getInstance().hasCommand("help"));
}

}  // namespace
