#include "ads/PromoPicture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <unordered_map>
#include <vector>

#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "base/Ref.h"
#include "net/HttpClient.h"
#include "sprites/Sprite.h"
#include "sprites/Texture2D.h"
#include "sprites/TextureCache.h"

using namespace engine;

namespace {

std::uint32_t be32(const unsigned char* p) {
    return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | std::uint32_t{p[3]};
}

std::optional<PromoPicture::Info> pngSize(std::ifstream& in) {
    static constexpr unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    unsigned char header[24];
    in.seekg(0);
    if (!in.read(reinterpret_cast<char*>(header), sizeof header)) return std::nullopt;
    if (std::memcmp(header, kSignature, sizeof kSignature) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return std::nullopt;
    const std::uint32_t w = be32(header + 16);
    const std::uint32_t h = be32(header + 20);
    if (w == 0 || h == 0 || w > 0x7fffffffu || h > 0x7fffffffu) return std::nullopt;
    return PromoPicture::Info{static_cast<int>(w), static_cast<int>(h)};
}

// The first start-of-frame segment's size; segments before it are skipped by their length.
std::optional<PromoPicture::Info> jpegSize(std::ifstream& in) {
    in.seekg(0);
    unsigned char soi[2];
    if (!in.read(reinterpret_cast<char*>(soi), 2) || soi[0] != 0xFF || soi[1] != 0xD8) return std::nullopt;
    // A header larger than this is no picture the service sends.
    constexpr int kMaxSegments = 256;
    for (int i = 0; i < kMaxSegments; ++i) {
        int c = in.get();
        if (c != 0xFF) return std::nullopt;
        while (c == 0xFF) c = in.get();
        if (c == EOF) return std::nullopt;
        const int marker = c;
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data before any frame header
        unsigned char len[2];
        if (!in.read(reinterpret_cast<char*>(len), 2)) return std::nullopt;
        const int length = (len[0] << 8) | len[1];
        if (length < 2) return std::nullopt;
        const bool startOfFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (startOfFrame) {
            unsigned char sof[5];
            if (length < 7 || !in.read(reinterpret_cast<char*>(sof), 5)) return std::nullopt;
            const int h = (sof[1] << 8) | sof[2];
            const int w = (sof[3] << 8) | sof[4];
            if (w == 0 || h == 0) return std::nullopt;
            return PromoPicture::Info{w, h};
        }
        in.seekg(length - 2, std::ios::cur);
        if (!in) return std::nullopt;
    }
    return std::nullopt;
}

struct Stamp {
    std::int64_t size = -1;
    std::int64_t mtime = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const std::string& path) {
    namespace fs = std::filesystem;
    std::error_code ec;
    Stamp stamp;
    if (!fs::is_regular_file(path, ec)) return stamp;
    const auto size = fs::file_size(path, ec);
    if (ec) return stamp;
    const auto mtime = fs::last_write_time(path, ec);
    if (ec) return stamp;
    stamp.size = static_cast<std::int64_t>(size);
    stamp.mtime = static_cast<std::int64_t>(mtime.time_since_epoch().count());
    return stamp;
}

struct Verdict {
    Stamp stamp;
    std::optional<PromoPicture::Info> info;
};

// Main thread only.
std::unordered_map<std::string, Verdict> g_verdicts;

struct Held {
    RefPtr<Texture2D> texture;
    std::int64_t pixels = 0;
};
std::unordered_map<std::string, Held> g_held;

// One thread that decodes pictures for the main thread. It sees only paths and sizes; the
// textures and sprites stay on the main thread. Kept for the whole process, joined at exit.
class DecodeThread {
public:
    struct Job {
        std::uint64_t id;
        std::string path;
        int width;
        int height;
    };
    using Done = std::function<void(std::uint64_t id, std::vector<unsigned char>&& pixels, bool ok)>;

    static DecodeThread& instance() {
        static DecodeThread* thread = [] {
            auto* t = new DecodeThread();
            std::atexit([] { instance().stop(); });
            return t;
        }();
        return *thread;
    }

    // Main thread.
    void add(Job job, Done done) {
        _mailbox->expect();
        std::lock_guard lock(_mutex);
        if (_stopping) return;
        _done = std::move(done);
        _jobs.push_back(std::move(job));
        if (!_thread.joinable()) _thread = std::thread([this] { run(); });
        _changed.notify_one();
    }

private:
    void stop() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _changed.notify_all();
        if (_thread.joinable()) _thread.join();
        _mailbox->close();
    }

    void run() {
        for (;;) {
            Job job;
            Done done;
            {
                std::unique_lock lock(_mutex);
                _changed.wait(lock, [&] { return _stopping || !_jobs.empty(); });
                if (_stopping) break;
                job = std::move(_jobs.front());
                _jobs.pop_front();
                done = _done;
            }
            auto pixels = std::make_shared<std::vector<unsigned char>>();
            const bool ok = Texture2D::decodeFile(job.path, job.width, job.height, *pixels);
            _mailbox->post([done, id = job.id, pixels, ok] { done(id, std::move(*pixels), ok); });
        }
        // SDL never frees what it keeps for a thread it did not make.
        SDL_TLSCleanup();
    }

    std::shared_ptr<MainThreadMailbox> _mailbox = MainThreadMailbox::create();
    std::mutex _mutex;
    std::condition_variable _changed;
    std::deque<Job> _jobs;
    Done _done;
    bool _stopping = false;
    std::thread _thread;
};

// Main thread: what each decode in flight is for.
struct Waiting {
    RefPtr<Texture2D> texture;
    std::vector<RefPtr<Sprite>> sprites;
};
std::unordered_map<std::uint64_t, Waiting> g_waiting;
std::uint64_t g_nextDecode = 1;

void decoded(std::uint64_t id, std::vector<unsigned char>&& pixels, bool ok) {
    auto it = g_waiting.find(id);
    if (it == g_waiting.end()) return;
    Waiting waiting = std::move(it->second);
    g_waiting.erase(it);
    if (ok) waiting.texture->adoptPixelsRGBA(std::move(pixels));
    for (const RefPtr<Sprite>& sprite : waiting.sprites) sprite->setVisible(true);
}

}  // namespace

int PromoPicture::maxSide(Use use) {
    switch (use) {
        case Use::Icon: return kIconMaxSide;
        case Use::MapAd: return kMapAdMaxSide;
        case Use::ExitAd: return kExitAdMaxSide;
    }
    return kIconMaxSide;
}

std::optional<PromoPicture::Info> PromoPicture::readHeader(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    if (auto png = pngSize(in)) return png;
    in.clear();
    return jpegSize(in);
}

std::optional<PromoPicture::Info> PromoPicture::inspect(const std::string& path, int maxSideAllowed) {
    const std::optional<Info> header = readHeader(path);
    if (!header || header->width > maxSideAllowed || header->height > maxSideAllowed) return std::nullopt;
    // The header alone can look right on a broken file: decode it, now that its size is known
    // to be bounded.
    SDL_Surface* surface = IMG_Load(path.c_str());
    if (!surface) return std::nullopt;
    const bool same = surface->w == header->width && surface->h == header->height;
    SDL_FreeSurface(surface);
    if (!same) return std::nullopt;
    return header;
}

std::optional<PromoPicture::Info> PromoPicture::inspectOnWorker(const std::string& path, int maxSideAllowed) {
    std::optional<Info> info = inspect(path, maxSideAllowed);
    SDL_TLSCleanup();
    return info;
}

void PromoPicture::remember(const std::string& path, const std::optional<Info>& info) {
    g_verdicts[path] = Verdict{stampOf(path), info};
}

std::optional<PromoPicture::Info> PromoPicture::usable(const std::string& path) {
    const Stamp stamp = stampOf(path);
    if (stamp.size < 1) return std::nullopt;
    auto it = g_verdicts.find(path);
    if (it != g_verdicts.end() && it->second.stamp == stamp) return it->second.info;
    // No download vouched for this file as it is now: look at it once here.
    std::optional<Info> info = inspect(path, kLargestSide);
    g_verdicts[path] = Verdict{stamp, info};
    return info;
}

void PromoPicture::forgetAll() {
    g_verdicts.clear();
    // Decodes still out come back to nothing; what they were to show shows now.
    for (auto& [id, waiting] : g_waiting)
        for (const RefPtr<Sprite>& sprite : waiting.sprites) sprite->setVisible(true);
    g_waiting.clear();
    releaseUnused();
}

void PromoPicture::releaseUnused() {
    TextureCache* cache = TextureCache::getInstance();
    for (auto it = g_held.begin(); it != g_held.end();) {
        Texture2D* texture = it->second.texture.get();
        const bool cached = cache->getTextureForKey(it->first) == texture;
        // Only our reference (and the cache's) left: nothing draws it.
        if (texture->getReferenceCount() <= (cached ? 2u : 1u)) {
            if (cached) cache->removeTextureForKey(it->first);
            it = g_held.erase(it);
        } else {
            ++it;
        }
    }
}

std::int64_t PromoPicture::heldPixels() {
    std::int64_t total = 0;
    for (const auto& [path, held] : g_held) total += held.pixels;
    return total;
}

Texture2D* PromoPicture::texture(const std::string& path, const Info& info) {
    auto it = g_held.find(path);
    if (it != g_held.end()) {
        Texture2D* texture = TextureCache::getInstance()->addImage(path);
        if (texture == it->second.texture.get()) return texture;
        // The file changed: the old texture is no longer this picture.
        g_held.erase(it);
    }
    if (heldPixels() + info.pixels() > kBudgetPixels) releaseUnused();
    if (heldPixels() + info.pixels() > kBudgetPixels) return nullptr;
    Texture2D* texture = TextureCache::getInstance()->addImage(path);
    // The file must still be the picture that was checked.
    if (!texture || texture->getPixelsWide() != info.width || texture->getPixelsHigh() != info.height) return nullptr;
    g_held[path] = Held{texture, info.pixels()};
    return texture;
}

void PromoPicture::showWhenDecoded(Sprite* sprite) {
    Texture2D* texture = sprite ? sprite->getTexture() : nullptr;
    if (!texture || texture->isDecoded()) return;
    sprite->setVisible(false);
    for (auto& [id, waiting] : g_waiting) {
        if (waiting.texture.get() == texture) {
            waiting.sprites.emplace_back(sprite);
            return;
        }
    }
    const std::uint64_t id = g_nextDecode++;
    Waiting& waiting = g_waiting[id];
    waiting.texture = texture;
    waiting.sprites.emplace_back(sprite);
    DecodeThread::instance().add(
        DecodeThread::Job{id, texture->getPath(), texture->getPixelsWide(), texture->getPixelsHigh()}, decoded);
}

std::size_t PromoPicture::decodesInFlight() { return g_waiting.size(); }
