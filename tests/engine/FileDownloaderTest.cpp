/*
 * Runs the file downloader against local servers and checks what it reports, when, on which
 * thread, and what it leaves on disk. Transfers proceed on a network thread, and their results
 * queue up until a main loop frame on the test's thread hands them to the callbacks. The fixture
 * turns each recorded callback into a Report that includes the state of the target file at that
 * moment. Tests either run frames until enough reports have arrived or wait without frames to
 * watch results queue. Each fixture test gets a temporary folder of its own, and listing it
 * reveals leftover temporary files. The last test checks how URLs are mapped to server keys and
 * redirect protocols.
 */
#include <gtest/gtest.h>

#include "app/Director.h"
#include "base/Log.h"
#include "net/FileDownloader.h"
#include "net/NetworkThread.h"
#include "support/LoopbackServer.h"

#include <curl/curl.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>


namespace fs = std::filesystem;
using namespace std::chrono_literals;
using engine::Director;
using engine::FileDownloader;
using testsupport::LoopbackServer;
using testsupport::RefusingPort;

namespace {

constexpr float kFrame = 1.f / 60.f;
// Generous bounds, only so that a broken build fails instead of hanging.
constexpr auto kPatience = 30s;
// With a sleep of 5 ms per round, 6000 rounds take at least 30 s, so this bound and kPatience run
// out at about the same time.
constexpr int kMaxFrames = 6000;

// A file that cannot be opened reads as an empty string, so a test that must tell the two apart
// also asks whether the file exists.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Creates the parent folders and replaces earlier content. The stream is a temporary that closes
// at the end of its statement, so the bytes are written out before the function returns.
void writeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Deterministic bytes covering every value.
std::string pseudoRandomBytes(std::size_t size, unsigned seed) {
    std::string s(size, '\0');
    unsigned x = seed * 2654435761u + 1;
    for (char& c : s) {
        x = x * 1103515245u + 12345u;
        // Takes bits 16 to 23 of the state, because the lowest bits of a generator of this kind
        // repeat after a very short period. The unsigned arithmetic wraps around by definition, so
        // the same seed gives the same bytes.
        c = static_cast<char>(x >> 16);
    }
    return s;
}

// One callback as it looked while it ran: its arguments plus the thread, the calling context and
// the target file, none of which can be recovered afterwards.
struct Report {
    bool success = false;
    FileDownloader::Task task;
    int code = 0;
    // The meaning depends on code: the HTTP status for ErrorHttpStatus, a curl code for network
    // errors and timeouts, an errno value such as EISDIR for ErrorFile. It is zero on success.
    int internal = 0;
    std::string message;
    bool onMainThread = false;
    bool insideCreate = false;
    bool insideFrame = false;
    bool fileExisted = false;     // storagePath existed when the report came
    std::string contentAtReport;  // and held this
};

class FileDownloaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        Director::destroyInstance();
        // mkdtemp replaces the six X characters in place, so the template has to be a writable
        // string and not a literal.
        std::string templ = (fs::temp_directory_path() / "downloader-XXXXXX").string();
        ASSERT_NE(::mkdtemp(templ.data()), nullptr);
        // The trailing slash lets path() join by plain concatenation.
        _dir = templ + "/";
        _server = std::make_unique<LoopbackServer>();
        // Frames are run from the thread that executes the test, so this is the thread on which
        // callbacks are expected.
        _mainThread = std::this_thread::get_id();
    }
    // Downloaders are locals of the test bodies and are already gone at this point. The folder is
    // removed last, and the error_code overload keeps a failed removal from throwing.
    void TearDown() override {
        _server.reset();
        Director::destroyInstance();
        std::error_code ec;
        fs::remove_all(_dir, ec);
    }

    // Quick to fail on purpose, patient with good transfers.
    static FileDownloader::Options testOptions() {
        FileDownloader::Options o;
        o.limits.connectTimeout = 5s;
        o.limits.transferTimeout = 30s;
        // No speed is below zero, so this limit does not end the slow drip routes; the one case
        // that tests it sets its own value.
        o.limits.lowSpeedBytesPerSecond = 0;
        // 8 MiB, well above the 3,000,000 bytes of the largest body that is meant to arrive.
        o.limits.maxBodyBytes = 8u << 20;
        // Fewer slots than many tests have tasks, so queued tasks and the handover of a freed slot
        // are exercised as well.
        o.maxParallelTasks = 3;
        return o;
    }

    // Hands out a downloader whose callbacks already record. A test that needs other behaviour
    // replaces a callback before it creates tasks.
    std::unique_ptr<FileDownloader> makeDownloader(const FileDownloader::Options& options = testOptions()) {
        auto d = std::make_unique<FileDownloader>(options);
        record(*d);
        return d;
    }

    // The callbacks capture the fixture, so a downloader has to be destroyed before the fixture
    // is; being local to a test body ensures that.
    void record(FileDownloader& d) {
        d.onFileTaskSuccess = [this](const FileDownloader::Task& task) { add(true, task, 0, 0, ""); };
        d.onTaskError = [this](const FileDownloader::Task& task, int code, int internal, const std::string& message) {
            add(false, task, code, internal, message);
        };
    }

    // Runs inside the callback. Flags and file content are read here, not after the test's loop,
    // so that a file put in place only after its report would be noticed.
    void add(bool success, const FileDownloader::Task& task, int code, int internal, const std::string& message) {
        Report r;
        r.success = success;
        r.task = task;
        r.code = code;
        r.internal = internal;
        r.message = message;
        r.onMainThread = std::this_thread::get_id() == _mainThread;
        r.insideCreate = _insideCreate;
        r.insideFrame = _insideFrame;
        r.fileExisted = fs::exists(task.storagePath);
        if (r.fileExisted) r.contentAtReport = readFile(task.storagePath);
        _reports.push_back(std::move(r));
    }

    // The flag is up only for the length of the call, so a callback made directly from
    // createDownloadFileTask would show up as insideCreate in its Report.
    void create(FileDownloader& d, const std::string& url, const std::string& storagePath, const std::string& id) {
        _insideCreate = true;
        d.createDownloadFileTask(url, storagePath, id);
        _insideCreate = false;
    }

    // Marks reports delivered by the main loop in the same way. Queued results reach the callbacks
    // only through such a frame.
    void frame() {
        _insideFrame = true;
        Director::getInstance()->mainLoop(kFrame);
        _insideFrame = false;
    }

    // Frames until `done` holds (bounded in count and time).
    bool runFramesUntil(const std::function<bool()>& done) {
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (int i = 0; i < kMaxFrames && !done() && std::chrono::steady_clock::now() < deadline; ++i) {
            frame();
            // Gives the network thread time to make progress; without the pause the frame limit
            // could be used up before a transfer had finished.
            std::this_thread::sleep_for(5ms);
        }
        // Asked once more because the loop may have ended on one of its bounds, and a condition
        // met by the last frame still counts.
        return done();
    }

    // Waits, without running frames, until `done` holds (bounded).
    static bool waitUntil(const std::function<bool()>& done) {
        // Transfers go on and results queue up during this wait, but none is delivered, since that
        // takes a frame.
        auto deadline = std::chrono::steady_clock::now() + kPatience;
        for (int i = 0; i < kMaxFrames && !done() && std::chrono::steady_clock::now() < deadline; ++i)
            std::this_thread::sleep_for(5ms);
        return done();
    }

    // Used after the expected reports have arrived or a downloader is gone, to give a duplicate or
    // late report the chance to appear.
    void frames(int count) {
        for (int i = 0; i < count; ++i) {
            frame();
            std::this_thread::sleep_for(2ms);
        }
    }

    // Every regular file under the test folder, relative to it.
    std::set<std::string> filesOnDisk() const {
        // Folders are left out, so folders the downloader created do not disturb comparisons with
        // a list of expected files.
        std::set<std::string> out;
        for (auto& entry : fs::recursive_directory_iterator(_dir))
            if (entry.is_regular_file()) out.insert(fs::relative(entry.path(), _dir).string());
        return out;
    }

    // The pointers refer to elements of _reports and become invalid when another report makes the
    // vector grow, so call this once the frames have been run.
    std::vector<const Report*> reportsFor(const std::string& id) const {
        std::vector<const Report*> out;
        for (const Report& r : _reports)
            if (r.task.identifier == id) out.push_back(&r);
        return out;
    }

    std::string path(const std::string& relative) const { return _dir + relative; }

    std::string _dir;
    std::unique_ptr<LoopbackServer> _server;
    std::thread::id _mainThread;
    std::vector<Report> _reports;
    bool _insideCreate = false;
    bool _insideFrame = false;
};

// ---------------------------------------------------------------------------------------

TEST_F(FileDownloaderTest, GoodDownloadsStoreTheExactBytesAndReportDuringALaterFrame) {
    struct Case {
        std::string name;
        std::string route;
        std::string storage;  // relative to the test folder
        std::string body;
        // Receives the case itself, so that one function such as plain can serve many rows from
        // their route and body.
        std::function<void(LoopbackServer&, const Case&)> serve;
        std::string previous;  // content already at the storage path; empty: none
    };
    auto plain = [](LoopbackServer& s, const Case& c) { s.serve(c.route, c.body); };
    std::string text(200'000, ' ');
    // The phrase is 13 characters long, so the index repeats it without reaching the terminating
    // null. Such repetitive text shrinks well in the compressed case.
    for (std::size_t i = 0; i < text.size(); ++i) text[i] = "lesson words "[i % 13];
    std::string allBytes;
    // Gives 10,240 bytes with each value 40 times. The null, newline and carriage return among
    // them would expose storage that treats the body as text.
    for (int i = 0; i < 256 * 40; ++i) allBytes.push_back(static_cast<char>(i % 256));

    const std::vector<Case> cases = {
        {"small", "/small.txt", "small.txt", "hello", plain, ""},
        {"every byte value", "/bytes.bin", "bin/bytes.bin", allBytes, plain, ""},
        {"empty body", "/empty", "empty.dat", "", plain, ""},
        {"large chunked body without length", "/large", "big/large.bin", pseudoRandomBytes(3'000'000, 7),
         [](LoopbackServer& s, const Case& c) { s.serveChunked(c.route, c.body, 65536); }, ""},
        {"missing folders are made", "/deep", "a/b/c/d/deep.bin", "deep", plain, ""},
        {"compressed on the wire, stored decoded", "/page.txt", "page.txt", text,
         [](LoopbackServer& s, const Case& c) { s.serve(c.route, c.body, 200, "text/plain"); }, ""},
        {"redirects within the limit", "/hop1", "hops.bin", "after three hops",
         [](LoopbackServer& s, const Case& c) {
             // Three hops with different status codes, the second with an absolute URL and the
             // others relative, so both ways of resolving a target are covered.
             s.redirect("/hop1", "/hop2", 301);
             s.redirect("/hop2", s.url("/hop3"), 302);
             s.redirect("/hop3", "/hop-target", 307);
             s.serve("/hop-target", c.body);
         },
         ""},
        {"replaces an existing file", "/fresh", "existing.txt", "new content", plain, "old content, longer than new"},
        {"non-200 success status", "/accepted", "accepted.bin", "accepted body",
         [](LoopbackServer& s, const Case& c) { s.serve(c.route, c.body, 203); }, ""},
    };

    auto d = makeDownloader();
    std::set<std::string> expectedFiles;
    for (const Case& c : cases) {
        c.serve(*_server, c);
        // The old content is longer than the new, so writing over it in place would leave a tail
        // behind.
        if (!c.previous.empty()) writeFile(path(c.storage), c.previous);
        expectedFiles.insert(c.storage);
    }
    // Nine tasks share three slots, so most of them have to wait until an earlier transfer is
    // done.
    for (const Case& c : cases) create(*d, _server->url(c.route), path(c.storage), c.name);

    // Every transfer finishes without a single frame, yet nothing is reported and no target
    // is touched until frames run.
    ASSERT_TRUE(waitUntil([&] { return d->queuedResults() == cases.size(); }));
    // No frame has run since the tasks were created, so finished transfers must still be waiting
    // in the queue.
    EXPECT_TRUE(_reports.empty());
    for (const Case& c : cases) {
        if (c.previous.empty()) {
            EXPECT_FALSE(fs::exists(path(c.storage))) << c.name;
        } else {
            EXPECT_TRUE(readFile(path(c.storage)) == c.previous) << c.name;
        }
    }

    ASSERT_TRUE(runFramesUntil([&] { return _reports.size() >= cases.size(); }));
    // The wait above stops at the ninth report; these frames would bring out a tenth.
    frames(5);
    ASSERT_EQ(_reports.size(), cases.size());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto got = reportsFor(c.name);
        ASSERT_EQ(got.size(), 1u);
        const Report& r = *got[0];
        EXPECT_TRUE(r.success) << r.code << "/" << r.internal << " " << r.message;
        EXPECT_EQ(r.task.requestURL, _server->url(c.route));
        EXPECT_EQ(r.task.storagePath, path(c.storage));
        EXPECT_TRUE(r.onMainThread);
        EXPECT_TRUE(r.insideFrame);
        EXPECT_FALSE(r.insideCreate);
        // The file is in place, complete, when the success is reported.
        EXPECT_TRUE(r.fileExisted);
        // Compared inside EXPECT_TRUE so that a mismatch prints two sizes and not up to three
        // million bytes.
        EXPECT_TRUE(r.contentAtReport == c.body) << "stored " << r.contentAtReport.size() << " bytes, expected "
                                                 << c.body.size();
        EXPECT_TRUE(readFile(path(c.storage)) == c.body);
    }
    EXPECT_EQ(_server->hits("/hop-target"), 1u);
    // No temporary file is left beside any target.
    EXPECT_EQ(filesOnDisk(), expectedFiles);
}

TEST_F(FileDownloaderTest, FailuresReportOnceAndNeverTouchTheTarget) {
    // Lives until the end of the test, so that it covers the whole time in which the refused
    // downloads are tried.
    RefusingPort refusing;
    const std::string refused = refusing.url("/x");
    _server->serve("/not-found", "no such lesson", 404);
    _server->serve("/broken", "server trouble", 500);
    _server->dropMidBody("/drop", pseudoRandomBytes(50'000, 1));
    _server->truncate("/short", 100'000, pseudoRandomBytes(10'000, 2));
    _server->drip("/drip", 2000, 20ms);
    _server->serve("/big", pseudoRandomBytes(200'000, 3));
    // A chunked body announces no length, so the limit can only be noticed while the data arrives,
    // unlike with /big.
    _server->serveChunked("/big-chunked", pseudoRandomBytes(200'000, 4), 8192);
    _server->serve("/bomb", std::string(4'000'000, 'a'), 200, "text/plain");  // tiny once compressed
    _server->redirect("/loop-a", "/loop-b");
    _server->redirect("/loop-b", "/loop-a");
    // chain0 to chain5 each point to the next, so reaching chain6 takes six redirects. The three
    // hops of the test above must pass and these six must not.
    for (int i = 0; i < 6; ++i) _server->redirect("/chain" + std::to_string(i), "/chain" + std::to_string(i + 1));
    _server->serve("/chain6", "too far");
    // Points at a port where this server really listens, so the refusal has to come from the
    // scheme and not from a failed connection.
    _server->redirect("/to-ftp", "ftp://127.0.0.1:" + std::to_string(_server->port()) + "/file");
    _server->redirect("/to-file", "file:///etc/hostname");
    _server->serve("/fine", "fine content");

    // Half the size of the 200,000 byte bodies and far below the 4,000,000 bytes that the
    // compressed one decodes to.
    auto small = [](FileDownloader::Options& o) { o.limits.maxBodyBytes = 100'000; };
    struct Case {
        std::string name;
        std::string url;
        std::function<void(FileDownloader::Options&)> tweak;
        int code;
        int internal;  // -1: any
    };
    const std::vector<Case> cases = {
        {"404", _server->url("/not-found"), nullptr, FileDownloader::ErrorHttpStatus, 404},
        {"500", _server->url("/broken"), nullptr, FileDownloader::ErrorHttpStatus, 500},
        {"dropped mid-body", _server->url("/drop"), nullptr, FileDownloader::ErrorNetwork, CURLE_PARTIAL_FILE},
        {"body shorter than announced", _server->url("/short"), nullptr, FileDownloader::ErrorNetwork,
         CURLE_PARTIAL_FILE},
        {"slow drip past the transfer timeout", _server->url("/drip"),
         [](FileDownloader::Options& o) { o.limits.transferTimeout = 700ms; }, FileDownloader::ErrorTimeout,
         CURLE_OPERATION_TIMEDOUT},
        {"slow drip under the low-speed limit", _server->url("/drip"),
         [](FileDownloader::Options& o) {
             o.limits.lowSpeedBytesPerSecond = 1000;
             o.limits.lowSpeedTime = 1s;
         },
         FileDownloader::ErrorTimeout, CURLE_OPERATION_TIMEDOUT},
        {"announced body over the limit", _server->url("/big"), small, FileDownloader::ErrorTooLarge, -1},
        {"chunked body over the limit", _server->url("/big-chunked"), small, FileDownloader::ErrorTooLarge, -1},
        {"decoded body over the limit", _server->url("/bomb"), small, FileDownloader::ErrorTooLarge, -1},
        {"redirect loop", _server->url("/loop-a"), nullptr, FileDownloader::ErrorRedirect, CURLE_TOO_MANY_REDIRECTS},
        {"too many redirects", _server->url("/chain0"), nullptr, FileDownloader::ErrorRedirect,
         CURLE_TOO_MANY_REDIRECTS},
        {"redirect to ftp", _server->url("/to-ftp"), nullptr, FileDownloader::ErrorRedirect, -1},
        {"redirect to a local file", _server->url("/to-file"), nullptr, FileDownloader::ErrorRedirect, -1},
        {"file URL", "file:///etc/hostname", nullptr, FileDownloader::ErrorInvalidRequest, 0},
        {"ftp URL", "ftp://127.0.0.1:" + std::to_string(_server->port()) + "/x", nullptr,
         FileDownloader::ErrorInvalidRequest, 0},
        {"not a URL", "lesson.png", nullptr, FileDownloader::ErrorInvalidRequest, 0},
        {"connection refused", refused, nullptr, FileDownloader::ErrorNetwork, CURLE_COULDNT_CONNECT},
    };

    // Each case downloads twice at once: into a fresh path, and over an existing file.
    std::vector<std::unique_ptr<FileDownloader>> downloaders;
    std::set<std::string> expectedFiles;
    const std::string previous = "previous content";
    for (std::size_t i = 0; i < cases.size(); ++i) {
        // Limits belong to a downloader's options, so each case gets its own downloader and its
        // tweak cannot affect the others.
        FileDownloader::Options o = testOptions();
        if (cases[i].tweak) cases[i].tweak(o);
        downloaders.push_back(makeDownloader(o));
        std::string fresh = "fresh/" + std::to_string(i) + "/file.bin";
        std::string existing = "existing/" + std::to_string(i) + ".bin";
        // Written before the task is created, because the transfer may start at once on the other
        // thread.
        writeFile(path(existing), previous);
        expectedFiles.insert(existing);
        create(*downloaders.back(), cases[i].url, path(fresh), cases[i].name + " (fresh)");
        create(*downloaders.back(), cases[i].url, path(existing), cases[i].name + " (existing)");
    }
    // Unusable storage paths.
    writeFile(path("blocker"), "a file where a folder should be");
    fs::create_directories(path("occupied"));
    // The file inside shows that a folder occupying the target path is neither replaced nor
    // emptied.
    writeFile(path("occupied/inside.txt"), "kept");
    expectedFiles.insert({"blocker", "occupied/inside.txt"});
    struct PathCase {
        std::string name;
        std::string storage;
        int code;
        int internal;
    };
    // A path ending in a slash is rejected by its form alone, so internal is 0. The same folder
    // without the slash can only be recognised on disk, hence ErrorFile with EISDIR.
    const std::vector<PathCase> pathCases = {
        {"empty storage path", "", FileDownloader::ErrorInvalidRequest, 0},
        {"storage path naming a folder", path("occupied/"), FileDownloader::ErrorInvalidRequest, 0},
        {"storage path is an existing folder", path("occupied"), FileDownloader::ErrorFile, EISDIR},
        {"parent folder is a file", path("blocker/file.bin"), FileDownloader::ErrorFile, -1},
    };
    auto pathDownloader = makeDownloader();
    // The route itself works, so the storage path is the only possible cause of these failures.
    for (const PathCase& c : pathCases) create(*pathDownloader, _server->url("/fine"), c.storage, c.name);

    // 17 cases run twice plus 4 path cases make 38 reports.
    const std::size_t total = cases.size() * 2 + pathCases.size();
    ASSERT_TRUE(runFramesUntil([&] { return _reports.size() >= total; }));
    frames(5);
    EXPECT_EQ(_reports.size(), total);

    auto check = [&](const std::string& id, int code, int internal) {
        SCOPED_TRACE(id);
        auto got = reportsFor(id);
        ASSERT_EQ(got.size(), 1u);
        const Report& r = *got[0];
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.code, code) << r.message;
        // A row with -1 leaves the exact detail open but still requires one. A row with 0 is
        // compared exactly, so an invalid request must not carry a curl or errno value.
        if (internal >= 0) {
            EXPECT_EQ(r.internal, internal) << r.message;
        } else {
            EXPECT_NE(r.internal, 0) << r.message;
        }
        EXPECT_FALSE(r.message.empty());
        EXPECT_TRUE(r.onMainThread);
        EXPECT_TRUE(r.insideFrame);
        // Holds for requests refused on their URL or path alone too: they wait for a frame like
        // the others and do not call back from within create.
        EXPECT_FALSE(r.insideCreate);
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        check(cases[i].name + " (fresh)", cases[i].code, cases[i].internal);
        check(cases[i].name + " (existing)", cases[i].code, cases[i].internal);
        EXPECT_FALSE(fs::exists(path("fresh/" + std::to_string(i) + "/file.bin"))) << cases[i].name;
        std::string kept = readFile(path("existing/" + std::to_string(i) + ".bin"));
        EXPECT_TRUE(kept == previous) << cases[i].name << ": the old file now holds " << kept.size() << " bytes";
    }
    for (const PathCase& c : pathCases) check(c.name, c.code, c.internal);
    EXPECT_TRUE(fs::is_directory(path("occupied")));
    EXPECT_EQ(readFile(path("blocker")), "a file where a folder should be");
    // Only the files the test made: no temporary file, no partial body, no error page.
    EXPECT_EQ(filesOnDisk(), expectedFiles);
}

TEST_F(FileDownloaderTest, AServerWhoseCertificateIsNotTrustedIsRefused) {
    LoopbackServer tls(LoopbackServer::Scheme::Https);
    tls.serve("/file", "must never be stored");
    // The options say nothing about certificates, so this checks what the downloader does by
    // default.
    auto d = makeDownloader();
    create(*d, tls.url("/file"), path("tls.bin"), "tls");
    ASSERT_TRUE(runFramesUntil([&] { return !_reports.empty(); }));
    ASSERT_EQ(_reports.size(), 1u);
    EXPECT_FALSE(_reports[0].success);
    EXPECT_EQ(_reports[0].code, FileDownloader::ErrorNetwork);
    EXPECT_EQ(_reports[0].internal, CURLE_PEER_FAILED_VERIFICATION) << _reports[0].message;
    // The handshake failed: no request was ever made.
    EXPECT_TRUE(tls.requests().empty());
    EXPECT_TRUE(filesOnDisk().empty());
}

TEST_F(FileDownloaderTest, DestroyingAbandonsEveryTaskSilently) {
    struct Case {
        std::string name;
        bool waitForResults;  // destroy once every result waits for the main thread
    };
    const std::vector<Case> cases = {
        {"results already queued", true},
        {"transfers still running", false},
    };
    _server->serve("/a", "content a");
    _server->serve("/gone", "gone", 404);
    _server->serveChunked("/c", pseudoRandomBytes(500'000, 9), 4096);
    // Far too long to finish while the test runs, so these transfers end only by being abandoned.
    _server->drip("/slow", 1'000'000, 20ms, 16);

    std::size_t abandonedBefore = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDownloader::Options o = testOptions();
        o.maxParallelTasks = 2;  // with the slow routes, some tasks are still waiting for a slot
        auto d = makeDownloader(o);
        std::vector<std::string> targets;
        // Hides the fixture's add() within this loop. The target is numbered by the count before
        // the push, which gives 0.bin, 1.bin and so on.
        auto add = [&](const std::string& route) {
            targets.push_back(path(c.name + "/" + std::to_string(targets.size()) + ".bin"));
            create(*d, _server->url(route), targets.back(), c.name);
        };
        if (c.waitForResults) {
            add("/a");
            add("/gone");
            add("/c");
            // The bodies of finished downloads still lie under temporary names at this point, so
            // destroying has to delete files as well as drop the reports.
            ASSERT_TRUE(waitUntil([&] { return d->queuedResults() == 3; }));
        } else {
            // The server keeps the requests of the previous case, so the wait below counts from
            // here. Two more are expected, since the third task has no slot.
            std::size_t seen = _server->requests().size();
            add("/slow");
            add("/slow");
            add("/a");  // waits for a slot
            ASSERT_TRUE(_server->waitForRequests(seen + 2, kPatience));
            // Both slow transfers have started writing their temporary files.
            ASSERT_TRUE(waitUntil([&] { return filesOnDisk().size() >= 2; }));
        }
        d.reset();
        if (!c.waitForResults) {
            // The network thread stopped reading: the server sees both clients go away.
            EXPECT_TRUE(_server->waitForAbandonedDrips(abandonedBefore + 2, kPatience));
            abandonedBefore = _server->abandonedDrips();
        }
        // Enough frames for a result that survived the destruction to be delivered and caught by
        // the next check.
        frames(30);
        EXPECT_TRUE(_reports.empty());
        for (const std::string& t : targets) EXPECT_FALSE(fs::exists(t)) << t;
        // The streamed part is evaluated only when the check fails, and then there is a first file
        // to name.
        EXPECT_TRUE(filesOnDisk().empty()) << *filesOnDisk().begin();
    }
}

TEST_F(FileDownloaderTest, DestroyedFromInsideItsOwnCallback) {
    struct Case {
        std::string name;
        std::string route;
        bool success;
    };
    const std::vector<Case> cases = {
        {"in the success callback", "/ok", true},
        {"in the error callback", "/missing", false},
    };
    _server->serve("/ok", "good");
    _server->serve("/missing", "no", 404);
    _server->drip("/slow", 1'000'000, 20ms, 16);

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reports are recorded by the fixture and not by this test's own callbacks, so the list is
        // only reset here.
        _reports.clear();
        std::unique_ptr<FileDownloader> d = makeDownloader();
        std::vector<FileDownloader::Task> seen;
        bool resetDone = false;
        // Takes the place of the recording callbacks and destroys the downloader while that
        // downloader is calling it. This requires the downloader to keep both the running callback
        // and the task alive until the call returns.
        auto destroyOwner = [&](const FileDownloader::Task& task) {
            d.reset();
            resetDone = true;
            // The task and the captured state are still usable after the owner is gone.
            seen.push_back(task);
        };
        d->onFileTaskSuccess = destroyOwner;
        d->onTaskError = [&](const FileDownloader::Task& task, int, int, const std::string&) { destroyOwner(task); };
        for (int i = 0; i < 3; ++i)
            create(*d, _server->url(c.route), path(c.name + "/" + std::to_string(i)), c.name + std::to_string(i));
        // Adds a task that cannot complete, so the callback destroys a downloader that still has
        // unfinished work besides its queued results.
        create(*d, _server->url("/slow"), path(c.name + "/slow"), "slow");
        // All three quick results wait for the same frame.
        ASSERT_TRUE(waitUntil([&] { return d->queuedResults() == 3; }));

        ASSERT_TRUE(runFramesUntil([&] { return resetDone; }));
        frames(30);
        // One and not three: the other two results were waiting for the same frame and have to
        // vanish with their owner.
        ASSERT_EQ(seen.size(), 1u);
        // rfind with position 0 tests for a prefix. Which of the three quick tasks is reported
        // first is not fixed, so only the common part of the identifier is compared.
        EXPECT_EQ(seen[0].identifier.rfind(c.name, 0), 0u) << seen[0].identifier;
        EXPECT_EQ(seen[0].requestURL, _server->url(c.route));
        // Only the reported task's file can exist, and only after a success.
        std::set<std::string> expected;
        if (c.success) {
            EXPECT_EQ(readFile(seen[0].storagePath), "good");
            expected.insert(fs::relative(seen[0].storagePath, _dir).string());
        }
        EXPECT_EQ(filesOnDisk(), expected);
        std::error_code ec;
        // Clears the files of this case, because the listing in the next one covers the whole test
        // folder.
        fs::remove_all(path(c.name), ec);
    }
}

TEST_F(FileDownloaderTest, ACallbackMayStartTheNextTask) {
    _server->serve("/one", "1");
    _server->serve("/two", "2");
    auto d = makeDownloader();
    d->onFileTaskSuccess = [&](const FileDownloader::Task& task) {
        add(true, task, 0, 0, "");
        // Starts a task while the downloader is still delivering a result. The test on the
        // identifier keeps the second success from starting yet another task.
        if (task.identifier == "one") create(*d, _server->url("/two"), path("two"), "two");
    };
    create(*d, _server->url("/one"), path("one"), "one");
    ASSERT_TRUE(runFramesUntil([&] { return _reports.size() >= 2; }));
    ASSERT_EQ(_reports.size(), 2u);
    EXPECT_EQ(_reports[1].task.identifier, "two");
    EXPECT_TRUE(_reports[1].success);
    EXPECT_EQ(readFile(path("two")), "2");
}

TEST_F(FileDownloaderTest, LogsAndMessagesNeverCarryTheQuery) {
    _server->serve("/private/lesson", "nope", 404);
    // The redirect target has a token of its own, so the address that was refused must be kept out
    // of the messages as well as the one requested.
    _server->redirect("/bounce", "ftp://127.0.0.1:" + std::to_string(_server->port()) + "/x?token=hunter2");
    _server->truncate("/cut", 5000, "abc");
    // Four ways to fail: an HTTP status, a refused redirect, a body cut short, and a scheme that
    // is rejected before any transfer.
    const std::vector<std::string> urls = {
        _server->url("/private/lesson?token=hunter2"),
        _server->url("/bounce?token=hunter2"),
        _server->url("/cut?token=hunter2"),
        "gopher://127.0.0.1/?token=hunter2",
    };
    engine::log::clearCaptured();
    engine::log::startCapture();
    auto d = makeDownloader();
    for (std::size_t i = 0; i < urls.size(); ++i) create(*d, urls[i], path(std::to_string(i)), std::to_string(i));
    // The result is kept and asserted only after stopCapture, so that a timeout does not leave
    // capturing switched on for later tests.
    bool done = runFramesUntil([&] { return _reports.size() >= urls.size(); });
    // Destroyed while capturing still runs, so lines logged on the way out are searched too.
    d.reset();
    engine::log::stopCapture();
    ASSERT_TRUE(done);

    std::size_t failureLines = 0;
    for (const auto& e : engine::log::captured()) {
        EXPECT_EQ(e.text.find("hunter2"), std::string::npos) << e.text;
        // The path is kept out of the log as well as the query.
        EXPECT_EQ(e.text.find("private"), std::string::npos) << e.text;
        if (e.text.find("FileDownloader") != std::string::npos && e.text.find("127.0.0.1") != std::string::npos)
            ++failureLines;
    }
    // Shows that failures were really logged with their host; without this, the searches above
    // would also pass on an empty log.
    EXPECT_GE(failureLines, 3u);
    for (const Report& r : _reports) {
        EXPECT_FALSE(r.success);
        EXPECT_EQ(r.message.find("hunter2"), std::string::npos) << r.message;
    }
    engine::log::clearCaptured();
}

}  // namespace

namespace {

TEST_F(FileDownloaderTest, DownloadersTakeTurnsOnOneConnectionToAKeptAliveServer) {
    LoopbackServer keepAlive(LoopbackServer::Scheme::Http, 100);
    for (int i = 0; i < 5; ++i) keepAlive.serve("/f" + std::to_string(i), "file " + std::to_string(i));
    // One after another, each with a downloader of its own, as the cross-promotion makes them.
    for (int i = 0; i < 5; ++i) {
        // Destroyed at the end of each round, before the next one is made. The connection
        // therefore has to outlive the downloader that opened it for the single connection checked
        // below.
        auto d = makeDownloader();
        create(*d, keepAlive.url("/f" + std::to_string(i)), path(std::to_string(i) + ".txt"), "f");
        ASSERT_TRUE(runFramesUntil([&] { return _reports.size() == static_cast<std::size_t>(i) + 1; }));
        ASSERT_TRUE(_reports.back().success) << _reports.back().message;
    }
    EXPECT_EQ(keepAlive.requests().size(), 5u);
    EXPECT_EQ(keepAlive.connections(), 1u);

    // At once, from one downloader: never more connections than one server is given.
    FileDownloader::Options o = testOptions();
    // Allows all five tasks at once, so the limit on connections has to come from the network
    // thread and not from the downloader's own slots.
    o.maxParallelTasks = 5;
    auto d = makeDownloader(o);
    for (int i = 0; i < 5; ++i)
        create(*d, keepAlive.url("/f" + std::to_string(i)), path("again/" + std::to_string(i)), "again");
    // Five reports from the first round are already in the list, so the second round is complete
    // at ten.
    ASSERT_TRUE(runFramesUntil([&] { return _reports.size() == 10; }));
    for (const Report& r : _reports) EXPECT_TRUE(r.success) << r.message;
    EXPECT_LE(keepAlive.connections(), engine::NetworkThread::kMaxTransfersPerServer);
}

TEST_F(FileDownloaderTest, DestroyingOneDownloaderLeavesTheOthersOnTheSameThreadRunning) {
    _server->drip("/long", 1'000'000, 20ms, 16);
    _server->drip("/short", 400, 2ms, 16);
    auto leaving = makeDownloader();
    auto staying = makeDownloader();
    create(*leaving, _server->url("/long"), path("long.bin"), "long");
    create(*staying, _server->url("/short"), path("short.bin"), "short");
    // Both transfers are under way before one owner is destroyed, so the other has something to
    // lose if the shared thread is disturbed.
    ASSERT_TRUE(_server->waitForRequests(2, kPatience));
    leaving.reset();
    EXPECT_TRUE(_server->waitForAbandonedDrips(1, kPatience));
    ASSERT_TRUE(runFramesUntil([&] { return !_reports.empty(); }));
    frames(5);
    ASSERT_EQ(_reports.size(), 1u);
    EXPECT_TRUE(_reports[0].success) << _reports[0].message;
    EXPECT_EQ(_reports[0].task.identifier, "short");
    EXPECT_EQ(readFile(path("short.bin")).size(), 400u);
    // The abandoned transfer leaves neither its target nor a temporary file behind.
    EXPECT_EQ(filesOnDisk(), std::set<std::string>{"short.bin"});
}

TEST_F(FileDownloaderTest, ACheckOfTheBodyRunsOffTheMainThreadBeforeTheFileIsMovedIntoPlace) {
    _server->serve("/good", "GOOD body");
    _server->serve("/bad", "bad body");
    writeFile(path("bad.txt"), "the old content");
    FileDownloader::Options o = testOptions();
    // Atomic because checkBody runs on another thread while this one is running frames.
    std::atomic<int> onMain{0};
    std::atomic<int> sawTarget{0};
    const std::thread::id main = std::this_thread::get_id();
    // Part of the options and therefore set before the downloader is constructed. Returning false
    // rejects the body: the task fails with ErrorInvalidContent and the old file stays.
    o.checkBody = [&](const std::string& temp) {
        if (std::this_thread::get_id() == main) ++onMain;
        // The whole body is there, under its temporary name, and the target is untouched.
        const std::string body = readFile(temp);
        // Counts calls that were given a final name instead of a temporary one.
        if (temp == path("good.txt") || temp == path("bad.txt")) ++sawTarget;
        // A prefix test: "GOOD body" passes, "bad body" does not.
        return body.rfind("GOOD", 0) == 0;
    };
    auto d = makeDownloader(o);
    create(*d, _server->url("/good"), path("good.txt"), "good");
    create(*d, _server->url("/bad"), path("bad.txt"), "bad");
    ASSERT_TRUE(runFramesUntil([&] { return _reports.size() == 2; }));
    EXPECT_EQ(onMain, 0);
    EXPECT_EQ(sawTarget, 0);
    ASSERT_EQ(reportsFor("good").size(), 1u);
    EXPECT_TRUE(reportsFor("good")[0]->success);
    ASSERT_EQ(reportsFor("bad").size(), 1u);
    EXPECT_FALSE(reportsFor("bad")[0]->success);
    EXPECT_EQ(reportsFor("bad")[0]->code, FileDownloader::ErrorInvalidContent);
    EXPECT_EQ(readFile(path("good.txt")), "GOOD body");
    EXPECT_EQ(readFile(path("bad.txt")), "the old content");
    // bad.txt is in the list only because the old file survived; the rejected body's temporary
    // file has been removed.
    EXPECT_EQ(filesOnDisk(), (std::set<std::string>{"good.txt", "bad.txt"}));
}

TEST(NetworkThreadTest, OneServerIsOneSchemeHostAndPortAndHttpsRedirectsStayOnHttps) {
    using engine::NetworkThread;
    struct Case {
        const char* url;
        const char* server;
        const char* redirects;
    };
    const Case cases[] = {
        {"http://Example.com/a", "http://example.com:80", "http,https"},
        {"https://example.com/a?b", "https://example.com:443", "https"},
        {"HTTPS://example.com:8443/", "https://example.com:8443", "https"},
        {"http://127.0.0.1:9/x", "http://127.0.0.1:9", "http,https"},
        {"ftp://example.com/a", "", "http,https"},
        {"example.com/a", "", "http,https"},
        {"", "", "http,https"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NetworkThread::serverKey(c.url), c.server) << c.url;
        // Compares the text, since EXPECT_EQ on two C strings would compare their addresses.
        EXPECT_STREQ(NetworkThread::redirectProtocolsFor(c.url), c.redirects) << c.url;
    }
}

}  // namespace
