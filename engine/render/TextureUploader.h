#pragma once
// Brings pictures to the renderer ahead of their first draw, so no frame waits for a
// file: two threads of its own decode the files in the order asked for, holding back
// while too many decoded bytes wait, and each frame uploads decoded rows in strips up
// to a byte budget, then frees the decoded copy. A texture drawn before it is ready is
// finished there and then.

#include <SDL.h>

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "base/Ref.h"
#include "render/OpaqueRows.h"

namespace engine {

class Texture2D;

class TextureUploader {
public:
    // Creates textures on `renderer`, which must outlive this object.
    explicit TextureUploader(SDL_Renderer* renderer);
    ~TextureUploader();
    TextureUploader(const TextureUploader&) = delete;
    TextureUploader& operator=(const TextureUploader&) = delete;

    // Queues `texture` for decoding, once (later calls for it do nothing).
    void request(const Texture2D* texture);
    bool requested(const Texture2D* texture) const { return _jobs.count(texture) != 0; }

    // A completed texture (null: it could not be had) and where its picture is opaque.
    struct Uploaded {
        SDL_Texture* texture = nullptr;
        OpaqueRows opaque;
    };

    // Uploads decoded rows, up to `budgetBytes`; `ready` gets each texture completed.
    // Main thread.
    using Ready = std::function<void(const Texture2D*, Uploaded&&)>;
    void pump(std::size_t budgetBytes, const Ready& ready);
    // Completes `texture` now, decoding it here if its turn has not come. It leaves the
    // uploader either way.
    Uploaded finish(const Texture2D* texture);

    // Textures asked for and not yet handed over.
    std::size_t pending() const { return _jobs.size(); }
    // Decoded bytes waiting to be uploaded.
    std::size_t decodedBytes() const;

    static constexpr int kDecoderThreads = 2;
    // The decoders start no file while this many decoded bytes wait.
    static constexpr std::size_t kMaxWaitingBytes = 48u << 20;

private:
    struct Job {
        RefPtr<Texture2D> texture;  // main thread only
        std::string path;
        int width = 0;
        int height = 0;
        // Set by the decoder under the lock; `decoded` tells that it is done.
        std::vector<unsigned char> pixels;
        OpaqueRows opaque;
        bool decoded = false;
        bool failed = false;
        // Upload progress, main thread only.
        SDL_Texture* uploaded = nullptr;
        int rowsDone = 0;
    };

    void decodeLoop();
    std::size_t waitingBytesLocked() const;
    // Uploads up to `maxRows` more rows of `job`; true when it is complete.
    bool uploadRows(Job& job, int maxRows);
    Uploaded handOver(const Texture2D* key);

    SDL_Renderer* _renderer;
    // Keyed by texture; the order of asking is kept in _order.
    std::unordered_map<const Texture2D*, std::shared_ptr<Job>> _jobs;
    std::deque<std::shared_ptr<Job>> _order;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Job>> _toDecode;
    bool _stopping = false;
    std::size_t _waitingBytes = 0;
    std::vector<std::thread> _threads;
};

}  // namespace engine
