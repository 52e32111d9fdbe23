#pragma once
// Brings pictures to the renderer ahead of their first draw, so no frame waits for a
// file: two threads of its own decode the files in the order asked for, holding back
// while too many decoded bytes wait, and each frame uploads decoded rows in strips up
// to a byte budget, then has a decoder free the decoded copy. A texture drawn before it
// is ready is finished there and then. On the software renderer a decoder also faults in
// the memory of a large texture's surface ahead (render/TextureMemory.h), so that making
// the texture costs the main thread no page faults.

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
#include "render/TextureMemory.h"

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
    // The decoders start no file while this many decoded bytes wait, counting the
    // surfaces' memory faulted in ahead.
    static constexpr std::size_t kMaxWaitingBytes = 48u << 20;
    // Surfaces from this size get memory faulted in ahead: below it, faulting costs the
    // main thread under half a millisecond.
    static constexpr std::size_t kPrefaultFromBytes = 1u << 20;

private:
    struct Job {
        RefPtr<Texture2D> texture;  // main thread only
        std::string path;
        int width = 0;
        int height = 0;
        // Set by the decoder under the lock; `decoded` tells that it is done.
        std::vector<unsigned char> pixels;
        OpaqueRows opaque;
        texture_memory::PrefaultedBlock surfaceMemory;
        bool decoded = false;
        bool failed = false;
        // Upload progress, main thread only.
        SDL_Texture* uploaded = nullptr;
        int rowsDone = 0;
    };

    void decodeLoop();
    std::size_t waitingBytesLocked() const;
    // Makes the texture of `job`, in the memory faulted in for it when there is some.
    SDL_Texture* createTexture(Job& job);
    // Uploads up to `maxRows` more rows of `job`; true when it is complete.
    bool uploadRows(Job& job, int maxRows);
    Uploaded handOver(const Texture2D* key);
    // What a finished job leaves: unmapping a page's decoded copy costs milliseconds, so a
    // decoder frees it.
    struct Leftovers {
        std::vector<unsigned char> pixels;
        texture_memory::PrefaultedBlock surfaceMemory;
    };

    SDL_Renderer* _renderer;
    bool _prefault = false;
    // Keyed by texture; the order of asking is kept in _order.
    std::unordered_map<const Texture2D*, std::shared_ptr<Job>> _jobs;
    std::deque<std::shared_ptr<Job>> _order;

    mutable std::mutex _mutex;
    std::condition_variable _wake;
    std::deque<std::shared_ptr<Job>> _toDecode;
    std::deque<Leftovers> _toFree;
    bool _stopping = false;
    std::size_t _waitingBytes = 0;
    std::size_t _surfaceMemoryBytes = 0;  // faulted in and not yet a texture's
    std::vector<std::thread> _threads;
};

}  // namespace engine
