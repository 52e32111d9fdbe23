// The game's side of its web host: the messages on the wire, and a host process started,
// spoken to, and ended, with small shell programs standing in for the real host.

#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/WebHostProcess.h"
#include "app/WebHostProtocol.h"
#include "support/WaitFor.h"

using namespace engine::platform;
using webhost::Kind;
using webhost::Message;

namespace {

// The values are the awkward ones for a wire format: ask has its top bit set, x is negative, h is
// the largest int, and window uses all 64 bits with no two hex digits alike, so a cut, a sign
// error or a byte swap shows.
Message sample(std::uint32_t view, std::string text) {
    Message m;
    m.kind = Kind::Place;
    m.view = view;
    m.ask = 0xfffffffeu;
    m.flag = true;
    m.sandboxed = true;
    m.x = -20, m.y = 150, m.w = 400, m.h = 0x7fffffff;
    m.window = 0x123456789abcdef0ull;
    m.text = std::move(text);
    // The length 5 is passed because a plain literal would stop at the NUL and leave just "a".
    m.text2 = std::string("a\0b\nc", 5);
    return m;
}

void expectSame(const Message& a, const Message& b) {
    EXPECT_EQ(a.kind, b.kind);
    EXPECT_EQ(a.view, b.view);
    EXPECT_EQ(a.ask, b.ask);
    EXPECT_EQ(a.flag, b.flag);
    EXPECT_EQ(a.sandboxed, b.sandboxed);
    EXPECT_EQ(std::vector<int>({a.x, a.y, a.w, a.h}), std::vector<int>({b.x, b.y, b.w, b.h}));
    EXPECT_EQ(a.window, b.window);
    EXPECT_EQ(a.text, b.text);
    EXPECT_EQ(a.text2, b.text2);
}

TEST(WebHostProtocol, MessagesComeWholeHoweverTheBytesArrive) {
    std::vector<char> wire;
    ASSERT_TRUE(webhost::encode(sample(1, "https://example.invalid/a?b=c#d"), wire));
    ASSERT_TRUE(webhost::encode(sample(2, ""), wire));
    ASSERT_TRUE(webhost::encode(sample(3, std::string(70000, 'x')), wire));
    // The same bytes go in whole, one at a time, in sevens that cut through length fields, and in
    // 4096s that split the 70000-byte text over many feeds.
    for (std::size_t piece : {wire.size(), std::size_t{1}, std::size_t{7}, std::size_t{4096}}) {
        SCOPED_TRACE(piece);
        webhost::MessageReader reader;
        std::vector<Message> got;
        Message m;
        // Messages are drained after each feed, so the reader has to carry a half-received message
        // over to the next one.
        for (std::size_t at = 0; at < wire.size(); at += piece) {
            reader.feed(wire.data() + at, std::min(piece, wire.size() - at));
            while (reader.next(m)) got.push_back(m);
        }
        EXPECT_FALSE(reader.broken());
        ASSERT_EQ(got.size(), 3u);
        expectSame(got[0], sample(1, "https://example.invalid/a?b=c#d"));
        expectSame(got[1], sample(2, ""));
        expectSame(got[2], sample(3, std::string(70000, 'x')));
    }
}

TEST(WebHostProtocol, WhatIsNotAMessageBreaksTheStream) {
    std::vector<char> good;
    ASSERT_TRUE(webhost::encode(sample(1, "text"), good));
    // Works on a copy of the good message, so a case differs from a valid one in a single byte.
    auto withByte = [&](std::size_t at, char value) {
        std::vector<char> w = good;
        w[at] = value;
        return w;
    };
    std::vector<char> tooLong = good;
    // The length leads the frame, low byte first, so index 3 is its highest byte and the length
    // becomes at least 0x7f000000.
    tooLong[3] = 0x7f;  // a length far past the largest message
    std::vector<char> stringOverrun = good;
    // The first string's length ("text", then text2's length and 5 bytes after it) says
    // more than its frame holds.
    stringOverrun[good.size() - 5 - 4 - 4 - 4] = 0x40;
    std::vector<char> trailing = good;
    trailing.push_back('!');
    // Without the longer length the '!' would count as the start of the next frame, not as a
    // leftover in this one.
    trailing[0] = static_cast<char>(trailing[0] + 1);
    const struct {
        const char* name;
        std::vector<char> wire;
    } cases[] = {
        {"a length past the largest message", tooLong},
        {"an unknown kind", withByte(4, 0x7f)},
        {"a kind of zero", withByte(4, 0)},
        {"a string longer than its frame", stringOverrun},
        {"bytes after the last field", trailing},
        {"a frame shorter than its fields", {4, 0, 0, 0, 1, 0, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        webhost::MessageReader reader;
        reader.feed(c.wire.data(), c.wire.size());
        // A good message follows the bad one. The reader must not skip ahead to it, nor let the
        // overlong string borrow its bytes.
        reader.feed(good.data(), good.size());
        Message m;
        EXPECT_FALSE(reader.next(m));
        // next() also returns false when bytes are still to come; broken() tells the two apart.
        EXPECT_TRUE(reader.broken());
        EXPECT_FALSE(reader.next(m));  // and stays broken
    }
    // Too long to send: nothing is written.
    std::vector<char> out;
    // The text alone is as long as the limit, so the other fields push the message past it.
    EXPECT_FALSE(webhost::encode(sample(1, std::string(webhost::kMaxMessageBytes, 'x')), out));
    EXPECT_TRUE(out.empty());
}

// A host made of a shell line, with the game's socket at its descriptor 3.
std::unique_ptr<WebHostProcess> shellHost(const std::string& line, std::string& why) {
    // The second list is the host's whole environment; PATH is there so that the shell finds cat,
    // sleep and the rest.
    return WebHostProcess::start({"/bin/sh", "-c", line}, {"PATH=/usr/bin:/bin"}, why);
}

TEST(WebHostProcess, WhatIsSentComesBackFromAnEchoingHostAndItsEndIsSeen) {
    std::string why;
    // exec puts cat in the shell's place, so the exit status read below is cat's own. Descriptor 3
    // serves both directions.
    auto host = shellHost("exec cat <&3 >&3", why);
    ASSERT_TRUE(host) << why;
    // More than a socket holds at once: what it cannot take now goes at later calls.
    std::vector<Message> sent;
    for (std::uint32_t i = 1; i <= 40; ++i) sent.push_back(sample(i, std::string(50000, static_cast<char>('a' + i % 26))));
    // All 40 messages, some 2 MB, are sent before the first receive. A send that waited would lock
    // up here: cat would stall on echoes nobody reads, and this thread on cat.
    for (const Message& m : sent) host->send(m);
    std::vector<Message> got;
    bool open = true;
    ASSERT_TRUE(testsupport::waitFor([&] {
        // receive returns false once the stream is over; keeping that in open stops the wait early
        // if the host dies.
        open = host->receive([&](Message& m) { got.push_back(m); });
        return got.size() == sent.size() || !open;
    }));
    ASSERT_EQ(got.size(), sent.size());
    for (std::size_t i = 0; i < sent.size(); ++i) expectSame(got[i], sent[i]);

    // Told to end, the host reads to the end of its input and goes.
    host->end(std::chrono::seconds(60));
    ASSERT_TRUE(testsupport::waitFor([&] { return !host->receive([](Message&) {}) && host->exited(); }));
    // A normal exit shows that the end of input was enough, well inside the 60 seconds, and no
    // signal was needed.
    EXPECT_TRUE(WIFEXITED(host->waitStatus()));
    EXPECT_EQ(WEXITSTATUS(host->waitStatus()), 0);
}

// An ignored signal stays ignored across exec, so sleep disregards TERM just as the shell did, and
// only KILL can end it before its 600 seconds.
TEST(WebHostProcess, AHostThatNeitherReadsNorEndsNeverHoldsUpTheGameAndIsKilledAfterItsGrace) {
    std::string why;
    // It keeps the socket open and takes nothing from it, TERM or not.
    auto host = shellHost("trap '' TERM; exec sleep 600", why);
    ASSERT_TRUE(host) << why;
    // Far more than the socket holds: queued, never waited for.
    for (std::uint32_t i = 0; i < 200; ++i) host->send(sample(i, std::string(60000, 'x')));
    // Silence is not an end: with the socket still open, receive stays true.
    EXPECT_TRUE(host->receive([](Message&) { ADD_FAILURE() << "nothing was said"; }));
    host->end(std::chrono::milliseconds(50));
    ASSERT_TRUE(testsupport::waitFor([&] { return host->exited(); }));
    EXPECT_TRUE(WIFSIGNALED(host->waitStatus()));
    EXPECT_EQ(WTERMSIG(host->waitStatus()), SIGKILL);
}

// The second host stays alive with its socket open, so the false from receive must come from the
// bytes themselves. "not " read as a length is 0x20746f6e, over 500 million, and must be turned
// down without waiting for that many bytes.
TEST(WebHostProcess, AHostThatDiesOrSpeaksNonsenseIsSeenToHaveGone) {
    const struct {
        const char* name;
        const char* line;
    } cases[] = {
        {"dies", "kill -KILL $$"},
        {"says what is no message", "printf 'not a message at all' >&3; exec sleep 600"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string why;
        auto host = shellHost(c.line, why);
        ASSERT_TRUE(host) << why;
        ASSERT_TRUE(testsupport::waitFor([&] { return !host->receive([](Message&) {}); }));
        // The first host is already dead here and the second still asleep; end has to work for
        // both.
        host->end(std::chrono::milliseconds(0));
        EXPECT_TRUE(testsupport::waitFor([&] { return host->exited(); }));
    }
}

// The failure must come back from start itself, as a null host with a reason, not later as a host
// that exited.
TEST(WebHostProcess, AMissingProgramIsRefusedWithTheSystemsReason) {
    std::string why;
    auto host = WebHostProcess::start({"/nonexistent/zp_webhost"}, {}, why);
    EXPECT_FALSE(host);
    EXPECT_EQ(why, std::strerror(ENOENT));
}

TEST(WebHostProcess, TheHostGetsTheEnvironmentItIsGivenAndNoSignalBlocked) {
    // An array, not a pointer to a literal, because mkdtemp writes the real name over the X's.
    char folder[] = "/tmp/webhost-env-XXXXXX";
    ASSERT_NE(mkdtemp(folder), nullptr);
    const std::string file = std::string(folder) + "/seen";
    // Blocked on this thread, as the game's threads may have it: not in the host.
    sigset_t usr1, before;
    sigemptyset(&usr1);
    sigaddset(&usr1, SIGUSR1);
    // A child inherits the mask of the thread that starts it, through exec as well, so the signal
    // has to be blocked before start for the check to mean anything.
    pthread_sigmask(SIG_BLOCK, &usr1, &before);
    std::string why;
    // The output is gathered under another name and renamed when complete, so the wait below
    // cannot read half of it. The SigBlk line is grep's own mask, inherited from the shell.
    auto host = shellHost("env > " + file + ".part; grep SigBlk /proc/self/status >> " + file + ".part; mv " + file +
                              ".part " + file + "; exec sleep 600",
                          why);
    // Restored before the assertion, which may leave the test early and would let the blocked
    // signal leak into later tests.
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    ASSERT_TRUE(host) << why;
    std::string seen;
    ASSERT_TRUE(testsupport::waitFor([&] {
        // Until the rename the file does not open, seen stays empty and the wait goes on.
        std::ifstream in(file);
        seen.assign(std::istreambuf_iterator<char>(in), {});
        return !seen.empty();
    }));
    EXPECT_NE(seen.find("PATH=/usr/bin:/bin\n"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("HOME="), std::string::npos) << seen;
    // With SIGUSR1, signal 10 on common Linux machines, still blocked, the mask would end in 200.
    EXPECT_NE(seen.find("SigBlk:\t0000000000000000"), std::string::npos) << seen;
    host->end(std::chrono::milliseconds(0));
    EXPECT_TRUE(testsupport::waitFor([&] { return host->exited(); }));
    // rmdir takes only an empty folder, so the file goes first.
    std::remove(file.c_str());
    rmdir(folder);
}

}  // namespace
