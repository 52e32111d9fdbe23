#pragma once
// The maker's own cross-promotion ads. A web service names the ads in a list file (JSON)
// and serves one picture per ad; this service fetches both into the cache folder
// "internal/" of the writable path, keeps trying while downloads fail, answers the screens'
// questions about an ad by its id, logs views, opens click links, and builds the side bar.
//
// Downloads: ten slots, one downloader each (all of them on the engine's one network thread). A download waits for a free slot when all
// are busy; a file already on disk or already on its way is not fetched again; the list
// is fetched once at a time. The downloader writes to a temporary name and renames it when
// complete, so a file in the cache folder is always whole; a picture is checked (size from
// its header, then one decode) on the network thread before that, and one that fails is
// not kept. The list's picture addresses
// are fetched only when they are http or https. The package name goes into the service
// addresses percent-encoded as a path segment. With no service address set, nothing is
// requested at all.
//
// Retries: a thread of its own looks at the failure flag at once and then every 25 s, and
// has the list downloaded again (on the main thread) when a download failed since its last
// look. The flag is the only thing it shares with the main thread. shutdown() stops and
// joins it and drops the downloaders; the application calls it on its way out.
//
// Everything but retryDownload runs on the main thread.

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ads/AdsStruct.h"
#include "ads/PeriodicThread.h"
#include "ads/PromoPicture.h"
#include "base/Types.h"
#include "net/FileDownloader.h"

namespace engine {
class Layer;
class Ref;
class Sprite;
}  // namespace engine

class RuvelInternalAds {
public:
    using AdsStruct = ::AdsStruct;
    static constexpr int kSlots = 10;
    static constexpr unsigned int kRetryPeriodMs = 25000;
    // Pictures larger than this on a side are never shown; each use has a lower cap of its
    // own (PromoPicture).
    static constexpr int kMaxPictureSide = PromoPicture::kLargestSide;

    // ---- downloads and retries ----
    static std::string _packageName;
    static std::string _platform;
    static std::string _requestURL;
    // The whole text of the list file that downloaded last.
    static std::string _jsonData;
    // Each slot holds the downloader of the download that used it last.
    static std::array<std::unique_ptr<engine::FileDownloader>, kSlots> _downloader;
    // A download was started in the slot and has not reported yet.
    static std::array<bool, kSlots> _isDownloading;
    // A download failed since the retry thread last looked.
    static std::atomic<bool> _isFailedDownload;
    // Limits of the list's and the pictures' downloads (size, time, redirects).
    static engine::FileDownloader::Options listDownloadOptions;
    static engine::FileDownloader::Options pictureDownloadOptions;
    static engine::FileDownloader::Options defaultDownloadOptions(bool list);
    // The clock of the next retry thread to start (tests drive time with their own).
    static std::shared_ptr<PeriodicThread::Clock> retryClock;
    // Sends a view-log request; empty: the engine's HTTP client does (tests record instead).
    static std::function<void(const std::string& url)> viewLogSender;

    // Starts the service: names, the list address, a fresh cache folder, the retry
    // thread, the list download. A second call starts it afresh.
    static void init();
    // Stops the retry thread (joined before this returns) and abandons every download.
    // The list and the files on disk stay. Safe to call at any time, also twice.
    static void shutdown();

    static void downloadAds();
    static void downloadImage(int id, const std::string& url);
    // The lowest free slot, or -1 when all ten are busy.
    static int getIdleDownloader();
    // Starts the retry thread: `callback` at once, then every `ms` milliseconds, until
    // shutdown(). A thread started before is stopped first.
    static void downloadFailScheduler(const std::function<void()>& callback, unsigned int ms);
    // One look of the retry thread: clears the failure flag and, when it was set, queues a
    // list download on the main thread.
    static void retryDownload();
    static void setPackageName(const std::string& name);
    static void setPlatformName(const std::string& name);

    // Downloads waiting for a free slot.
    static std::size_t waitingDownloads();
    static bool isRetryThreadRunning();

    // ---- the list and its queries ----
    static std::vector<AdsStruct> adsVector;
    static std::string _titleID;
    static std::string _titleEN;
    static std::string _descriptionID;
    static std::string _descriptionEN;

    // Reads `_jsonData`; a text that is refused changes nothing.
    static void parseAds();
    // The index of the last entry with the id; 0 when none has it.
    static int getAdIdxByID(int id);
    // The picture is on disk, was found whole and is within the cap of its use; a true
    // answer logs a view with the service. Without a use, the ad's type in the list gives
    // it (an exit ad, else an icon). Cheap: the picture was checked when it arrived.
    static bool isAdLoaded(int id);
    static bool isAdLoaded(int id, PromoPicture::Use use);
    static PromoPicture::Use useOf(int id);
    static void registerImpression(int id);
    static std::string getAdViewURL(int id);
    static std::string getAdImagePath(int id);
    static std::string getAdClickURL(int id);
    // False while the list is empty.
    static bool isAdClickable(int id);
    static void openAd(int id);
    // A sprite of the ad's picture; null when it is not loaded, or when the pictures already
    // held leave no room for it in the budget.
    static engine::Sprite* getAdSprite(int id);
    static engine::Sprite* getAdSprite(int id, PromoPicture::Use use);
    static std::string getAdTitleID();
    static std::string getAdTitleEN();
    static std::string getAdDescriptionID();
    static std::string getAdDescriptionEN();

    // ---- the side bar ----
    // Builds the bar on `layer` (style 0 a column at the left edge, 1 a row along the top,
    // 2 a row along the bottom); `position` is not used.
    static void addSideAds(engine::Layer* layer, const engine::Vec2& position, int z, int style);
    static void setSideAdsVisible(engine::Layer* layer, bool visible);

    // ---- the exit ad ----
    // The exit ad is on screen (set by showExitAds, cleared by hideExitAds).
    static bool isShowingExitAds;
    // The next back key of the menu may show the exit ad (cleared by showExitAds; the menu
    // sets it again when it takes the exit confirmation instead). Both outlive the menu.
    static bool shouldShowExitAds;
    // Builds the exit ad on `layer`; `close` is its close button's callback. False, with
    // both flags unchanged and nothing built, when the ad's picture cannot be shown.
    static bool showExitAds(engine::Layer* layer, const std::function<void(engine::Ref*)>& close,
                            engine::Sprite* panel, const std::string& closePicture);
    static bool showExitAds(engine::Layer* layer, const std::function<void(engine::Ref*)>& close,
                            const std::string& panelPicture, const std::string& closePicture);
    // Clears isShowingExitAds, fires the close button and slides the ad away.
    static void hideExitAds(engine::Layer* layer);

    // The cache folder: the writable path + "internal/".
    static std::string cacheFolderPath();
    // The picture at `path` exists, is not empty, decodes and is within the largest cap
    // (no view is logged).
    static bool isPictureUsable(const std::string& path);
    // Service addresses: the origin from the settings, and the paths below it.
    static std::string serviceOrigin();
    static std::string percentEncodeSegment(const std::string& text);
    // An http or https address with a host, fit to be fetched.
    static bool isFetchableUrl(const std::string& url);
};
