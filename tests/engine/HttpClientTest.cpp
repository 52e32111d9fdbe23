/*
 * Runs the HTTP client against a loopback server and checks which outcome a reply or failure
 * yields, and on which thread and at which moment its callback runs. Answers are handed out by
 * Director::mainLoop, so a test sends first and then pumps frames until its callback has recorded
 * something. sendRecorded and frame raise flags around their calls, and the callback copies these
 * flags into the recorded answer, which shows where it ran. Client and director are singletons, so
 * the fixture destroys both before and after each test.
 */
#include <gtest/gtest.h>

#include "app/Director.h"
#include "base/Log.h"
#include "net/HttpClient.h"
#include "support/LoopbackServer.h"

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>


using namespace std::chrono_literals;
using engine::Director;
using engine::HttpClient;
using engine::HttpResult;
using testsupport::LoopbackServer;
using testsupport::RefusingPort;

namespace {

constexpr float kFrame = 1.f / 60.f;
constexpr auto kPatience = 30s;  // only so that a broken build fails instead of hanging
// With 5 ms of sleep per frame, 6000 frames take at least 30 s, so this limit and kPatience run
// out at about the same time.
constexpr int kMaxFrames = 6000;

// One callback run: the response it got and the circumstances it ran in.
struct Answer {
    HttpClient::Response response;
    bool onMainThread = false;
    bool insideSend = false;
    bool insideFrame = false;
};

class HttpClientTest : public ::testing::Test {
protected:
    // Starting without a client also drops changed limits, as one test lowers maxBodyBytes. The
    // thread that runs SetUp is the one that runs the test body, so its id stands for the main
    // thread.
    void SetUp() override {
        HttpClient::destroyInstance();
        Director::destroyInstance();
        _server = std::make_unique<LoopbackServer>();
        _mainThread = std::this_thread::get_id();
    }
    // The client goes first: its pending callbacks capture the fixture, and its open requests are
    // cancelled while the server they talk to still exists.
    void TearDown() override {
        HttpClient::destroyInstance();
        _server.reset();
        Director::destroyInstance();
    }

    static HttpClient& client() { return *HttpClient::getInstance(); }

    // Sends with a callback that records the answer under `tag`.
    void sendRecorded(const std::string& url, const std::string& tag) {
        HttpClient::Request request;
        request.url = url;
        // The callback holds a raw pointer to the fixture, so the client must not deliver anything
        // after TearDown.
        request.onResponse = [this, tag](const HttpClient::Response& response) {
            Answer a;
            a.response = response;
            a.response.url = tag;  // the tag stands in for the URL in the checks below
            a.onMainThread = std::this_thread::get_id() == _mainThread;
            a.insideSend = _insideSend;
            a.insideFrame = _insideFrame;
            _answers.push_back(std::move(a));
        };
        // True only for the length of send, so a callback run synchronously by send would record
        // insideSend as true.
        _insideSend = true;
        client().send(std::move(request));
        _insideSend = false;
    }

    // Runs one director frame with the flag raised, so an answer delivered outside mainLoop shows
    // up with insideFrame false.
    void frame() {
        _insideFrame = true;
        Director::getInstance()->mainLoop(kFrame);
        _insideFrame = false;
    }

    // The condition is tested before each frame, so one that already holds costs no frame. The
    // sleep gives the network thread time to work. The result is a fresh call of done() and not
    // the reason the loop ended, so a condition met by the very last frame still counts.
    bool runFramesUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (int i = 0; i < kMaxFrames && !done() && std::chrono::steady_clock::now() < deadline; ++i) {
            frame();
            std::this_thread::sleep_for(5ms);
        }
        return done();
    }

    // Used to show that nothing more arrives: 30 frames give a stray answer at least 60 ms to turn
    // up.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
            std::this_thread::sleep_for(2ms);
        }
    }

    // Goes through the whole list rather than stopping at the first match, so a second answer
    // under the same tag fails the test. Returns null when there is none.
    const Answer* answerFor(const std::string& tag) const {
        const Answer* found = nullptr;
        for (const Answer& a : _answers)
            if (a.response.url == tag) {
                EXPECT_EQ(found, nullptr) << tag << " answered twice";
                found = &a;
            }
        return found;
    }

    std::unique_ptr<LoopbackServer> _server;
    std::thread::id _mainThread;
    std::vector<Answer> _answers;
    bool _insideSend = false;
    bool _insideFrame = false;
};

TEST_F(HttpClientTest, FireAndForgetRequestsReachTheServer) {
    _server->serve("/ping", "ok");
    _server->redirect("/moved", "/ping");
    const std::vector<std::string> targets = {"/ping?event=start&n=1", "/ping?event=lesson&n=2", "/unknown/path",
                                              "/moved?from=menu"};
    // Four requests go out, and the client following /moved adds a fifth, hence the size() + 1
    // below.
    for (const std::string& t : targets) client().send(_server->url(t));
    // No frame is needed for a request to go out.
    ASSERT_TRUE(_server->waitForRequests(targets.size() + 1, kPatience));

    std::vector<std::string> got = _server->requests();
    std::vector<std::string> expected = targets;
    // The query of "/moved?from=menu" is not carried over to the target.
    expected.push_back("/ping");  // where the redirect led
    // Requests may reach the server in any order, so both lists are sorted before they are
    // compared.
    std::sort(got.begin(), got.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(got, expected);
}

TEST_F(HttpClientTest, AnswersArriveOnTheMainThreadDuringALaterFrame) {
    RefusingPort refusing;
    _server->serve("/ok", "fine body");
    _server->serve("/missing", "not here", 404);
    _server->serve("/broken", "trouble", 500);
    _server->redirect("/moved", "/ok", 301);
    // Same host and port as the working /ok, so only the scheme is a reason to refuse it.
    _server->redirect("/to-ftp", "ftp://127.0.0.1:" + std::to_string(_server->port()) + "/ok");
    _server->dropMidBody("/drop", std::string(10'000, 'x'));
    // 65536 bytes against the limit of 16384 set below. The 10,000 bytes of /drop stay under that
    // limit, so its case has to end as Network and not as TooLarge.
    _server->serve("/large", std::string(64 * 1024, 'L'));

    using O = HttpResult::Outcome;
    struct Case {
        std::string tag;
        std::string url;
        O outcome;
        long status;       // -1: not checked
        std::string body;  // checked when the outcome is Ok or HttpStatus
    };
    // A followed redirect reports the final 200 and not the 301. Where no HTTP reply came at all,
    // as for the refused port and the bad URLs, the status is 0.
    const std::vector<Case> cases = {
        {"ok", _server->url("/ok"), O::Ok, 200, "fine body"},
        {"404", _server->url("/missing"), O::HttpStatus, 404, "not here"},
        {"500", _server->url("/broken"), O::HttpStatus, 500, "trouble"},
        {"redirect", _server->url("/moved"), O::Ok, 200, "fine body"},
        {"redirect to ftp", _server->url("/to-ftp"), O::Redirect, -1, ""},
        {"dropped", _server->url("/drop"), O::Network, -1, ""},
        {"too large", _server->url("/large"), O::TooLarge, -1, ""},
        {"refused", refusing.url("/x"), O::Network, 0, ""},
        {"not http", "file:///etc/hostname", O::InvalidUrl, 0, ""},
        {"not a url", "::", O::InvalidUrl, 0, ""},
    };
    // Changing a copy of the current limits leaves the other limits as they were. It is done
    // before the first send so that it covers all the cases.
    engine::HttpLimits limits = client().getLimits();
    limits.maxBodyBytes = 16 * 1024;
    client().setLimits(limits);
    for (const Case& c : cases) sendRecorded(c.url, c.tag);
    // No frame has run yet, so even a URL that can be refused at once must not have been answered.
    EXPECT_TRUE(_answers.empty());

    // Waits for at least as many answers as cases; the extra frames and the exact count after them
    // catch a request that is answered twice.
    ASSERT_TRUE(runFramesUntil([&] { return _answers.size() >= cases.size(); }));
    frames(5);
    EXPECT_EQ(_answers.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tag);
        const Answer* a = answerFor(c.tag);
        ASSERT_NE(a, nullptr);
        const HttpClient::Response& r = a->response;
        EXPECT_EQ(r.outcome, c.outcome) << engine::outcomeName(r.outcome) << ": " << r.errorMessage;
        EXPECT_EQ(r.succeeded, c.outcome == O::Ok);
        if (c.status >= 0) {
            EXPECT_EQ(r.status, c.status);
        }
        // An error status still delivers the server's body; the other failures deliver an error
        // message instead.
        if (c.outcome == O::Ok || c.outcome == O::HttpStatus) {
            EXPECT_EQ(r.body, c.body);
        } else {
            EXPECT_FALSE(r.errorMessage.empty());
        }
        EXPECT_TRUE(a->onMainThread);
        EXPECT_TRUE(a->insideFrame);
        EXPECT_FALSE(a->insideSend);
    }
}

TEST_F(HttpClientTest, FailuresLeaveTheClientWorking) {
    RefusingPort refusing;
    _server->serve("/broken", "x", 500);
    _server->dropMidBody("/drop", "partial");
    _server->truncate("/short", 1000, "abc");
    // Redirects to itself, so following it has no natural end and the client has to give up by
    // itself.
    _server->redirect("/loop", "/loop");
    _server->serve("/after", "still working");
    for (const std::string& url : {refusing.url("/a"), std::string("not a url"), std::string(""),
                                   _server->url("/broken"), _server->url("/drop"), _server->url("/short"),
                                   _server->url("/loop")})
        client().send(url);
    // The requests above have no recording callback, so the first entry in _answers can only be
    // this one.
    sendRecorded(_server->url("/after"), "after");
    ASSERT_TRUE(runFramesUntil([&] { return !_answers.empty(); }));
    EXPECT_EQ(_answers[0].response.outcome, HttpResult::Outcome::Ok);
    EXPECT_EQ(_answers[0].response.body, "still working");
}

TEST_F(HttpClientTest, DestroyInstanceCancelsWhatIsInFlight) {
    _server->drip("/slow", 1'000'000, 20ms, 16);
    _server->serve("/ok", "fresh client");
    // One request with a callback and one without: both have to be cancelled.
    sendRecorded(_server->url("/slow"), "slow");
    client().send(_server->url("/slow"));
    // Both transfers must have reached the server, or the test would only cancel requests that are
    // still waiting to go out.
    ASSERT_TRUE(_server->waitForRequests(2, kPatience));

    HttpClient::destroyInstance();
    // The network thread is gone and its connections with it.
    EXPECT_TRUE(_server->waitForAbandonedDrips(2, kPatience));
    // An answer left over from the destroyed client would be delivered during these frames.
    frames(30);
    EXPECT_TRUE(_answers.empty());

    // A fresh client serves again.
    sendRecorded(_server->url("/ok"), "ok");
    ASSERT_TRUE(runFramesUntil([&] { return !_answers.empty(); }));
    EXPECT_EQ(_answers[0].response.url, "ok");
    EXPECT_EQ(_answers[0].response.body, "fresh client");
}

TEST_F(HttpClientTest, DestroyInstanceFromInsideAResponseCallback) {
    _server->serve("/ok", "ok");
    // The callbacks refer to this local, so none may run once the test body has returned.
    int calls = 0;
    for (int i = 0; i < 3; ++i) {
        HttpClient::Request request;
        request.url = _server->url("/ok");
        request.onResponse = [&calls](const HttpClient::Response&) {
            ++calls;
            HttpClient::destroyInstance();
        };
        client().send(std::move(request));
    }
    // With all three at the server, several answers may be ready in the same frame. The first
    // callback destroys the client, and the remaining answers must then be dropped, so the count
    // stays at 1.
    ASSERT_TRUE(_server->waitForRequests(3, kPatience));
    ASSERT_TRUE(runFramesUntil([&] { return calls > 0; }));
    frames(30);
    EXPECT_EQ(calls, 1);
}

TEST_F(HttpClientTest, LogsNameTheHostOnly) {
    _server->serve("/secret-place", "no", 404);
    engine::log::clearCaptured();
    engine::log::startCapture();
    sendRecorded(_server->url("/secret-place?token=hunter2"), "a");
    // The result is kept and asserted only after stopCapture, so that a timeout does not leave the
    // capture running for later tests.
    bool done = runFramesUntil([&] { return !_answers.empty(); });
    engine::log::stopCapture();
    ASSERT_TRUE(done);
    bool namedHost = false;
    for (const auto& e : engine::log::captured()) {
        EXPECT_EQ(e.text.find("hunter2"), std::string::npos) << e.text;
        EXPECT_EQ(e.text.find("secret-place"), std::string::npos) << e.text;
        namedHost = namedHost || e.text.find("127.0.0.1") != std::string::npos;
    }
    // Without this check the loop would also pass on an empty log.
    EXPECT_TRUE(namedHost);
    engine::log::clearCaptured();
}

}  // namespace
