/*
 * Moves picture decoding to one worker thread and brings the pixels back. showWhenDecoded() hides
 * the sprite, files it in g_waiting under a new id and queues a job; the worker decodes and posts
 * the result to the mailbox, and decoded() looks up the id, fills the texture and shows the
 * sprites. Since the worker handles ids but not g_waiting itself, that map needs no lock.
 */
#include "ads/PromoPictureDecoder.h"

#include <condition_variable>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ads/PromoPicture.h"
#include "base/Ref.h"
#include "net/HttpClient.h"
#include "sprites/Sprite.h"
#include "sprites/Texture2D.h"

using namespace engine;

namespace {

// One thread that decodes pictures for the main thread. It sees only paths and sizes; the
// textures and sprites stay on the main thread. Kept for the whole process, joined at exit.
class DecodeThread {
public:
    // Holds its own copy of the path, so it does not depend on the texture. The size is what the
    // file must still have for the decode to succeed.
    struct Job {
        std::uint64_t id;
        std::string path;
        int width;
        int height;
    };
    using Done = std::function<void(std::uint64_t id, std::vector<unsigned char>&& pixels, bool ok)>;

    static DecodeThread& instance() {
        static DecodeThread* thread = [] {
            // Never deleted, so the exit handler can still use it whatever the order in which
            // statics are destroyed.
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
        // One callback serves the whole queue, and the latest replaces the one before;
        // showWhenDecoded() passes the same function each time.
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
        // Joined outside the lock, because run() needs the lock to see _stopping. A decode under
        // way finishes, jobs still queued are dropped, and the mailbox closes only once the worker
        // can no longer post.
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
                if (_stopping) return;
                job = std::move(_jobs.front());
                _jobs.pop_front();
                done = _done;
            }
            // Shared, so that copying the posted function does not copy the pixels.
            auto pixels = std::make_shared<std::vector<unsigned char>>();
            const bool ok = PromoPicture::decode(job.path, PromoPicture::Info{job.width, job.height}, *pixels);
            _mailbox->post([done, id = job.id, pixels, ok] { done(id, std::move(*pixels), ok); });
        }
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
    // These references keep a sprite alive until its decode is back, even if it has left the
    // scene.
    std::vector<RefPtr<Sprite>> sprites;
};
std::unordered_map<std::uint64_t, Waiting> g_waiting;
// Ids are not reused, so a late result cannot match a newer request for the same texture.
std::uint64_t g_nextDecode = 1;

void decoded(std::uint64_t id, std::vector<unsigned char>&& pixels, bool ok) {
    auto it = g_waiting.find(id);
    if (it == g_waiting.end()) return;
    Waiting waiting = std::move(it->second);
    g_waiting.erase(it);
    if (ok) waiting.texture->adoptPixelsRGBA(std::move(pixels));
    // Runs after a failed decode too, or the sprites would stay hidden.
    for (const RefPtr<Sprite>& sprite : waiting.sprites) sprite->setVisible(true);
}

}  // namespace

void PromoPictureDecoder::forgetAll() {
    // Decodes still out come back to nothing; what they were to show shows now.
    for (auto& [id, waiting] : g_waiting)
        for (const RefPtr<Sprite>& sprite : waiting.sprites) sprite->setVisible(true);
    g_waiting.clear();
}

void PromoPictureDecoder::showWhenDecoded(Sprite* sprite) {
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

// Counts textures, not sprites: two sprites waiting for one texture count as 1.
std::size_t PromoPictureDecoder::inFlight() { return g_waiting.size(); }
