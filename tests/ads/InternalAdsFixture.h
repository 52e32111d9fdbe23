#pragma once
// Cross-promotion tests: a fresh engine and scripted host (GameTest), a package name, an
// application object whose link opener the host records, a loopback server standing in
// for the service, a recorder of view logs, and a hand-driven clock for the retry thread.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <httplib.h>

#include "ads/PeriodicThread.h"
#include "ads/RuvelInternalAds.h"
#include "app/Application.h"
#include "base/FileUtils.h"
#include "core/GameFixture.h"
#include "support/FixturePack.h"
#include "support/LoopbackServer.h"
#include "support/WaitFor.h"

namespace xpromo {

using namespace std::chrono_literals;
using Millis = std::chrono::milliseconds;

constexpr const char* kCreativeWrapper = "com/razuroverez/wrapper/CreativeWrapper";
constexpr const char* kPackage = "com.example.game";
// Only so that a broken build fails instead of hanging.
constexpr auto kPatience = testsupport::kWaitPatience;

class TestApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

// Time for the retry thread that moves only when a test moves it. The test sees where
// the thread sleeps, so it can tell "has not looked yet" from "looked" without a race.
class ManualClock final : public PeriodicThread::Clock {
public:
    Millis now() const override {
        std::lock_guard lock(_mutex);
        return _now;
    }
    void sleepUntil(Millis deadline, const std::atomic<bool>& stopRequested) override {
        std::unique_lock lock(_mutex);
        _sleepingUntil = deadline;
        _changed.notify_all();
        _changed.wait(lock, [&] { return stopRequested.load() || _now >= deadline; });
        _sleepingUntil.reset();
        _changed.notify_all();
    }
    void wake() override {
        { std::lock_guard lock(_mutex); }
        _changed.notify_all();
    }

    void advanceTo(Millis t) {
        std::lock_guard lock(_mutex);
        _now = t;
        _changed.notify_all();
    }
    // Waits (bounded) until the thread sleeps towards `deadline`; true when it does.
    bool waitUntilSleepingUntil(Millis deadline) {
        std::unique_lock lock(_mutex);
        return _changed.wait_for(lock, kPatience, [&] { return _sleepingUntil == deadline; });
    }
    std::optional<Millis> sleepingUntil() const {
        std::lock_guard lock(_mutex);
        return _sleepingUntil;
    }

private:
    mutable std::mutex _mutex;
    std::condition_variable _changed;
    Millis _now{0};
    std::optional<Millis> _sleepingUntil;
};

inline std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// The bytes of a solid-colour PNG of this size.
inline std::string pngBytes(int width, int height) {
    testsupport::TempDir dir;
    std::string path = dir.path + "p.png";
    testsupport::writeFixturePng(path, width, height);
    return readFile(path);
}

// A PNG whose header is whole but whose picture data is cut off: it cannot be decoded.
inline std::string brokenPngBytes() {
    std::string png = pngBytes(64, 64);
    return png.substr(0, 40) + std::string(60, '\x5a');
}

class InternalAdsTest : public GameTest {
protected:
    InternalAdsTest() {
        host.answer(kCreativeWrapper, "getPackageName", "()Ljava/lang/String;", std::string(kPackage));
        RuvelInternalAds::viewLogSender = [this](const std::string& url) { views.push_back(url); };
    }
    ~InternalAdsTest() override {
        resetInternalAds();
        EXPECT_FALSE(RuvelInternalAds::isRetryThreadRunning());
    }

    // The service's address: this test's server.
    void pointAtServer() { ::setenv("ZORVANPELKARO_CROSS_PROMO_URL", server.url("").c_str(), 1); }

    std::string cache() const { return RuvelInternalAds::cacheFolderPath(); }
    std::string picturePath(int id) const { return RuvelInternalAds::getAdImagePath(id); }

    // Runs frames, letting real time pass for the network, until `done` holds.
    bool pumpUntil(const std::function<bool()>& done) {
        return testsupport::waitFor(done, [this] { h->frames(1); });
    }
    // No download running or waiting.
    static bool idle() {
        for (bool busy : RuvelInternalAds::_isDownloading)
            if (busy) return false;
        return RuvelInternalAds::waitingDownloads() == 0;
    }
    static int busySlots() {
        int n = 0;
        for (bool busy : RuvelInternalAds::_isDownloading) n += busy;
        return n;
    }
    bool pumpUntilIdle() { return pumpUntil(idle); }

    // Files in the cache folder, by name (temporary files included).
    std::vector<std::string> cacheFiles() const {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(cache(), ec)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }

    // A list file naming these ads ({id, picture URL}), with the icon unit name.
    static std::string listOf(const std::vector<std::pair<int, std::string>>& ads) {
        std::string json = "{\"ads\":[";
        for (std::size_t i = 0; i < ads.size(); ++i) {
            if (i) json += ",";
            json += "{\"id_unit\":" + std::to_string(ads[i].first) + ",\"name_unit\":\"icon_" +
                    std::to_string(ads[i].first) + "\",\"url_image\":\"" + ads[i].second + "\"}";
        }
        return json + "]}";
    }

    static std::string listPath(const std::string& package = kPackage) {
        return "/cross/v1/ads_request/" + package + "/android";
    }

    TestApp app;
    // Constructed ready: it answers before the test goes on, so that it can also be shut
    // down again right away.
    struct ReadyServer : testsupport::LoopbackServer {
        ReadyServer() {
            httplib::Client probe("127.0.0.1", port());
            probe.set_connection_timeout(1, 0);
            probe.set_read_timeout(1, 0);
            auto until = std::chrono::steady_clock::now() + kPatience;
            while (!probe.Get(kProbePath) && std::chrono::steady_clock::now() < until)
                std::this_thread::sleep_for(1ms);
        }
        // What the test's requests were (the probe left out).
        std::vector<std::string> testRequests() const {
            std::vector<std::string> out;
            for (const std::string& r : requests())
                if (r != kProbePath) out.push_back(r);
            return out;
        }
        static constexpr const char* kProbePath = "/probe-ready";
    };
    ReadyServer server;
    std::vector<std::string> views;
};

}  // namespace xpromo
