#include "ads/RuvelInternalAds.h"

#include <cstdio>
#include <deque>
#include <set>

#include "ads/AdsListParser.h"
#include "ads/ExitAdsPanel.h"
#include "ads/PromoUrl.h"
#include "ads/SideAdsBar.h"
#include "app/Director.h"
#include "base/FileUtils.h"
#include "core/AppSettings.h"
#include "core/GlobalVar.h"
#include "core/RuvelDebugger.h"
#include "core/RuvelRes.h"
#include "net/HttpClient.h"
#include "scene/Scheduler.h"
#include "sprites/Sprite.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"

using namespace engine;

namespace {

constexpr const char* kListFile = "QORAds.json";
constexpr const char* kCacheFolder = "internal";

constexpr std::uint64_t kMaxPictureBytes = 4u << 20;

FileDownloader::Options downloadOptions(std::uint64_t maxBytes) {
    FileDownloader::Options options;
    options.limits.connectTimeout = std::chrono::seconds(15);
    options.limits.lowSpeedBytesPerSecond = 256;
    options.limits.lowSpeedTime = std::chrono::seconds(20);
    // The low-speed cut-off is the guard against a stalled server; the total limit only has
    // to let a body of the largest size finish at the lowest speed still allowed.
    options.limits.transferTimeout =
        options.limits.connectTimeout +
        std::chrono::seconds((maxBytes + options.limits.lowSpeedBytesPerSecond - 1) /
                             static_cast<std::uint64_t>(options.limits.lowSpeedBytesPerSecond)) +
        options.limits.lowSpeedTime;
    options.limits.maxBodyBytes = maxBytes;
    options.limits.maxRedirects = 5;
    options.maxParallelTasks = 1;  // one task per downloader
    return options;
}

std::string pictureName(int id) {
    char name[32];
    std::snprintf(name, sizeof name, "unit%d_ads.png", id);
    return name;
}

// One download, waiting for a slot or running in one.
struct Request {
    std::string url;
    std::string storagePath;
    std::string identifier;
    bool isList = false;
    // A picture's check, filled in on the network thread before its success is reported.
    std::shared_ptr<std::optional<PromoPicture::Info>> checked;
};

// Main thread only.
std::deque<Request> g_waiting;
// Identifiers of the downloads waiting or running: each file is fetched once at a time.
std::set<std::string> g_inFlight;
bool g_running = false;

std::unique_ptr<PeriodicThread> g_retryThread;
// Set before the retry thread starts and cleared after it has been joined, so the thread
// only ever reads it.
Scheduler* g_mainScheduler = nullptr;

void launch(int slot, const Request& request);

// Starts waiting downloads while slots are free.
void startWaiting() {
    while (!g_waiting.empty()) {
        int slot = RuvelInternalAds::getIdleDownloader();
        if (slot < 0) return;
        Request request = std::move(g_waiting.front());
        g_waiting.pop_front();
        launch(slot, request);
    }
}

void enqueue(Request request) {
    g_inFlight.insert(request.identifier);
    g_waiting.push_back(std::move(request));
    startWaiting();
}

void finished(int slot, const Request& request) {
    RuvelInternalAds::_isDownloading[slot] = false;
    g_inFlight.erase(request.identifier);
}

void onSuccess(int slot, const Request& request) {
    finished(slot, request);
    if (request.checked) PromoPicture::remember(request.storagePath, *request.checked);
    if (request.isList) {
        RuvelInternalAds::_jsonData = FileUtils::getInstance().getStringFromFile(request.storagePath);
        RuvelInternalAds::parseAds();
    }
    startWaiting();
}

void onError(int slot, const Request& request, int code) {
    finished(slot, request);
    // A picture that arrived whole but is none (or too large) is no passing fault: fetching
    // it again every retry would only bring the same bytes.
    if (code != FileDownloader::ErrorInvalidContent) RuvelInternalAds::_isFailedDownload = true;
    startWaiting();
}

void launch(int slot, const Request& request) {
    // The slot is free, so its old downloader has nothing left to report; it may be the
    // one whose callback is running right now, which the downloader allows.
    auto& downloader = RuvelInternalAds::_downloader[slot];
    FileDownloader::Options options =
        request.isList ? RuvelInternalAds::listDownloadOptions : RuvelInternalAds::pictureDownloadOptions;
    if (request.checked) {
        options.checkBody = [checked = request.checked](const std::string& temp) {
            *checked = PromoPicture::inspect(temp, PromoPicture::kLargestSide);
            return checked->has_value();
        };
    }
    downloader = std::make_unique<FileDownloader>(options);
    downloader->createDownloadFileTask(request.url, request.storagePath, request.identifier);
    RuvelInternalAds::_isDownloading[slot] = true;
    // Each callback works on a copy of the request of its own: the downloader that holds the
    // callbacks may be replaced while one of them runs (a list's first picture takes over
    // the list's slot).
    downloader->onFileTaskSuccess = [slot, request](const FileDownloader::Task&) {
        const Request done = request;
        onSuccess(slot, done);
    };
    downloader->onTaskError = [slot, request](const FileDownloader::Task&, int code, int, const std::string&) {
        const Request failed = request;
        onError(slot, failed, code);
    };
}

}  // namespace

// ---------------------------------------------------------------------------------------
// State

std::string RuvelInternalAds::_packageName;
std::string RuvelInternalAds::_platform;
std::string RuvelInternalAds::_requestURL;
std::string RuvelInternalAds::_jsonData;
std::array<std::unique_ptr<FileDownloader>, RuvelInternalAds::kSlots> RuvelInternalAds::_downloader;
std::array<bool, RuvelInternalAds::kSlots> RuvelInternalAds::_isDownloading{};
std::atomic<bool> RuvelInternalAds::_isFailedDownload{false};
FileDownloader::Options RuvelInternalAds::listDownloadOptions = defaultDownloadOptions(true);
FileDownloader::Options RuvelInternalAds::pictureDownloadOptions = defaultDownloadOptions(false);
std::shared_ptr<PeriodicThread::Clock> RuvelInternalAds::retryClock;
std::function<void(const std::string&)> RuvelInternalAds::viewLogSender;

std::vector<AdsStruct> RuvelInternalAds::adsVector;
std::string RuvelInternalAds::_titleID;
std::string RuvelInternalAds::_titleEN;
std::string RuvelInternalAds::_descriptionID;
std::string RuvelInternalAds::_descriptionEN;

FileDownloader::Options RuvelInternalAds::defaultDownloadOptions(bool list) {
    return downloadOptions(list ? AdsListParser::kMaxListBytes : kMaxPictureBytes);
}

// ---------------------------------------------------------------------------------------
// Addresses

std::string RuvelInternalAds::serviceOrigin() {
    std::string origin = AppSettings::crossPromoUrl();
    while (!origin.empty() && origin.back() == '/') origin.pop_back();
    return origin;
}

std::string RuvelInternalAds::percentEncodeSegment(const std::string& text) { return PromoUrl::encodeSegment(text); }

bool RuvelInternalAds::isFetchableUrl(const std::string& url) { return PromoUrl::isFetchable(url); }

std::string RuvelInternalAds::cacheFolderPath() {
    return FileUtils::getInstance().getWritablePath() + kCacheFolder + "/";
}

// ---------------------------------------------------------------------------------------
// Start, stop, downloads

void RuvelInternalAds::init() {
    if (g_running || g_retryThread) shutdown();
    _packageName = GlobalVar::jniGetPackageName();
    _platform = "android";
    const std::string origin = serviceOrigin();
    _requestURL = origin.empty() ? std::string()
                                 : origin + "/cross/v1/ads_request/" + percentEncodeSegment(_packageName) + "/" +
                                       percentEncodeSegment(_platform);

    // Every file in the folder is to come from this run; the downloads make it again.
    FileUtils& files = FileUtils::getInstance();
    std::string folder = files.getWritablePath() + kCacheFolder;
    if (files.isDirectoryExist(folder)) files.removeDirectory(folder);
    PromoPicture::forgetAll();

    // Nobody configured a service: nothing to ask, nothing to retry.
    if (origin.empty()) return;
    g_running = true;
    downloadFailScheduler(retryDownload, kRetryPeriodMs);
    downloadAds();
}

void RuvelInternalAds::shutdown() {
    g_running = false;
    if (g_retryThread) {
        g_retryThread->stop();
        g_retryThread.reset();
    }
    g_mainScheduler = nullptr;
    // Destroying a downloader abandons its download: nothing of it reports any more.
    for (auto& downloader : _downloader) downloader.reset();
    _isDownloading.fill(false);
    g_waiting.clear();
    g_inFlight.clear();
}

int RuvelInternalAds::getIdleDownloader() {
    for (int i = 0; i < kSlots; ++i)
        if (!_isDownloading[i]) return i;
    return -1;
}

void RuvelInternalAds::downloadAds() {
    if (_requestURL.empty()) return;
    // A list already on its way brings the newest list; a second transfer adds nothing.
    if (g_inFlight.count(kListFile)) return;
    Request request;
    request.url = _requestURL;
    request.storagePath = cacheFolderPath() + kListFile;
    request.identifier = kListFile;
    request.isList = true;
    enqueue(std::move(request));
}

void RuvelInternalAds::downloadImage(int id, const std::string& url) {
    const std::string name = pictureName(id);
    if (!isFetchableUrl(url)) {
        RuvelLog("RuvelInternalAds: the picture of ad %d has no web address; not fetched", id);
        return;
    }
    if (g_inFlight.count(name)) return;
    const std::string path = cacheFolderPath() + name;
    if (isPictureUsable(path)) return;
    Request request;
    request.url = url;
    request.storagePath = path;
    request.identifier = name;
    request.checked = std::make_shared<std::optional<PromoPicture::Info>>();
    enqueue(std::move(request));
}

void RuvelInternalAds::downloadFailScheduler(const std::function<void()>& callback, unsigned int ms) {
    if (g_retryThread) {
        g_retryThread->stop();
        g_retryThread.reset();
    }
    g_mainScheduler = Director::getInstance()->getScheduler();
    std::shared_ptr<PeriodicThread::Clock> clock = retryClock ? retryClock : PeriodicThread::systemClock();
    g_retryThread = std::make_unique<PeriodicThread>(callback, std::chrono::milliseconds(ms), std::move(clock));
}

void RuvelInternalAds::retryDownload() {
    if (!_isFailedDownload.exchange(false)) return;
    if (Scheduler* scheduler = g_mainScheduler) {
        scheduler->performFunctionInMainThread([] {
            // Nothing more once the service has been shut down.
            if (g_running) downloadAds();
        });
    }
}

void RuvelInternalAds::setPackageName(const std::string& name) { _packageName = name; }
void RuvelInternalAds::setPlatformName(const std::string& name) { _platform = name; }

std::size_t RuvelInternalAds::waitingDownloads() { return g_waiting.size(); }
bool RuvelInternalAds::isRetryThreadRunning() { return g_retryThread && g_retryThread->isRunning(); }

// ---------------------------------------------------------------------------------------
// The list and its queries

void RuvelInternalAds::parseAds() {
    std::optional<AdsListParser::List> list = AdsListParser::parse(_jsonData);
    if (!list) {
        RuvelLog("RuvelInternalAds: the ad list is not a valid list; kept the previous one");
        return;
    }
    if (list->titleID) _titleID = *list->titleID;
    if (list->titleEN) _titleEN = *list->titleEN;
    if (list->descriptionID) _descriptionID = *list->descriptionID;
    if (list->descriptionEN) _descriptionEN = *list->descriptionEN;
    adsVector = std::move(list->ads);
    // A copy: nothing below changes the list, but a download start must not depend on it.
    const std::vector<AdsStruct> ads = adsVector;
    for (const AdsStruct& ad : ads)
        if (!ad.imageURL.empty()) downloadImage(ad.id, ad.imageURL);
}

int RuvelInternalAds::getAdIdxByID(int id) {
    int index = 0;
    for (std::size_t i = 0; i < adsVector.size(); ++i)
        if (adsVector[i].id == id) index = static_cast<int>(i);
    return index;
}

std::string RuvelInternalAds::getAdImagePath(int id) { return cacheFolderPath() + pictureName(id); }

bool RuvelInternalAds::isPictureUsable(const std::string& path) { return PromoPicture::usable(path).has_value(); }

PromoPicture::Use RuvelInternalAds::useOf(int id) {
    for (const AdsStruct& ad : adsVector)
        if (ad.id == id && ad.type == 1) return PromoPicture::Use::ExitAd;
    return PromoPicture::Use::Icon;
}

bool RuvelInternalAds::isAdLoaded(int id) { return isAdLoaded(id, useOf(id)); }

bool RuvelInternalAds::isAdLoaded(int id, PromoPicture::Use use) {
    const std::optional<PromoPicture::Info> info = PromoPicture::usable(getAdImagePath(id));
    if (!info || !PromoPicture::fits(*info, use)) return false;
    registerImpression(id);
    return true;
}

std::string RuvelInternalAds::getAdViewURL(int id) {
    char path[64];
    std::snprintf(path, sizeof path, "/cross/v1/ads_view/%d/", id);
    return serviceOrigin() + path + percentEncodeSegment(_packageName) + "/android";
}

void RuvelInternalAds::registerImpression(int id) {
    // Neither the answer nor a failure matters.
    if (viewLogSender)
        viewLogSender(getAdViewURL(id));
    else if (!serviceOrigin().empty())
        HttpClient::getInstance()->send(getAdViewURL(id));
}

std::string RuvelInternalAds::getAdClickURL(int id) {
    char path[64];
    std::snprintf(path, sizeof path, "/cross/v1/ads_click/%d/", id);
    return serviceOrigin() + path + percentEncodeSegment(_packageName) + "/android";
}

bool RuvelInternalAds::isAdClickable(int id) {
    if (adsVector.empty()) return false;
    return adsVector[static_cast<std::size_t>(getAdIdxByID(id))].clickable;
}

void RuvelInternalAds::openAd(int id) {
    // Without a service a click link would be a bare path.
    if (isAdClickable(id) && !serviceOrigin().empty()) GlobalVar::jniShowUrl(getAdClickURL(id));
}

Sprite* RuvelInternalAds::getAdSprite(int id) { return getAdSprite(id, useOf(id)); }

Sprite* RuvelInternalAds::getAdSprite(int id, PromoPicture::Use use) {
    const std::string path = getAdImagePath(id);
    const std::optional<PromoPicture::Info> info = PromoPicture::usable(path);
    if (!info || !PromoPicture::fits(*info, use)) return nullptr;
    Texture2D* texture = PromoPicture::texture(path, *info);
    if (!texture) return nullptr;
    return Sprite::create(path);
}

std::string RuvelInternalAds::getAdTitleID() { return _titleID; }
std::string RuvelInternalAds::getAdTitleEN() { return _titleEN; }
std::string RuvelInternalAds::getAdDescriptionID() { return _descriptionID; }
std::string RuvelInternalAds::getAdDescriptionEN() { return _descriptionEN; }

// ---------------------------------------------------------------------------------------
// The side bar

void RuvelInternalAds::addSideAds(Layer* layer, const Vec2& /*position*/, int z, int style) {
    SideAdsBar::build(layer, z, style);
}

void RuvelInternalAds::setSideAdsVisible(Layer* layer, bool visible) { SideAdsBar::setVisible(layer, visible); }

// ---------------------------------------------------------------------------------------
// The exit ad

bool RuvelInternalAds::isShowingExitAds = false;
bool RuvelInternalAds::shouldShowExitAds = true;

bool RuvelInternalAds::showExitAds(Layer* layer, const std::function<void(Ref*)>& close, Sprite* panel,
                                   const std::string& closePicture) {
    return ExitAdsPanel::show(layer, close, panel, closePicture);
}

bool RuvelInternalAds::showExitAds(Layer* layer, const std::function<void(Ref*)>& close,
                                   const std::string& panelPicture, const std::string& closePicture) {
    return ExitAdsPanel::show(layer, close, RuvelRes::createSprite(panelPicture), closePicture);
}

void RuvelInternalAds::hideExitAds(Layer* layer) { ExitAdsPanel::hide(layer); }
