/*
 * Moves each requested picture through three stages: a decoder thread reads the file into RGBA
 * pixels, pump() or finish() copies them row by row into an SDL texture, and handOver() gives that
 * texture to the caller. The queues, the byte counts and the decode results are shared under
 * _mutex, while _jobs, _order and the upload progress are used without it and belong to the thread
 * that makes the calls. A single condition variable wakes the decoders for new files, for memory
 * to free and for room under the byte limit, and also wakes a finish() waiting for its picture.
 */
#include "render/TextureUploader.h"

#include <algorithm>

#include "base/Log.h"
#include "sprites/Texture2D.h"

namespace engine {

TextureUploader::TextureUploader(SDL_Renderer* renderer) : _renderer(renderer) {
    // Only the software renderer gives a texture a surface in the process's memory.
    SDL_RendererInfo info{};
    _prefault = texture_memory::installed() && renderer && SDL_GetRendererInfo(renderer, &info) == 0 &&
                (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    // Started last, because the decoders read _prefault without the lock.
    for (int i = 0; i < kDecoderThreads; ++i) _threads.emplace_back([this] { decodeLoop(); });
}

TextureUploader::~TextureUploader() {
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _stopping = true;
        _toDecode.clear();
    }
    _wake.notify_all();
    // Joined before the textures go, since a decoder may still be filling in a job.
    for (std::thread& t : _threads) t.join();
    for (auto& [key, job] : _jobs)
        if (job->uploaded) SDL_DestroyTexture(job->uploaded);
}

void TextureUploader::request(const Texture2D* texture) {
    // Only jobs still pending are found here; a texture already handed over can be queued again.
    if (!texture || _jobs.count(texture)) return;
    auto job = std::make_shared<Job>();
    job->texture = const_cast<Texture2D*>(texture);
    // Path and size are copied so that the decoders never touch the Texture2D.
    job->path = texture->getPath();
    job->width = texture->getPixelsWide();
    job->height = texture->getPixelsHigh();
    _jobs.emplace(texture, job);
    _order.push_back(job);
    {
        std::lock_guard<std::mutex> lock(_mutex);
        _toDecode.push_back(job);
    }
    _wake.notify_one();
}

void TextureUploader::decodeLoop() {
    std::unique_lock<std::mutex> lock(_mutex);
    for (;;) {
        // The limit is tested before a file starts, not after, so the total can pass it: with 40
        // MiB waiting, a 16 MiB picture still starts and brings it to 56, and then no other starts
        // until the total is below 48.
        _wake.wait(lock, [this] {
            return _stopping || !_toFree.empty() ||
                   (!_toDecode.empty() && waitingBytesLocked() < kMaxWaitingBytes);
        });
        if (_stopping) return;
        // Freeing comes before decoding and ignores the limit.
        if (!_toFree.empty()) {
            Leftovers leftovers = std::move(_toFree.front());
            _toFree.pop_front();
            lock.unlock();
            // Released here with the lock off, so the slow unmapping holds up nobody who needs
            // _mutex.
            leftovers = {};
            lock.lock();
            continue;
        }
        std::shared_ptr<Job> job = _toDecode.front();
        _toDecode.pop_front();
        const std::string path = job->path;
        const int w = job->width, h = job->height;
        lock.unlock();
        std::vector<unsigned char> pixels;
        const bool ok = Texture2D::decodeFile(path, w, h, pixels);
        OpaqueRows opaque = ok ? OpaqueRows::fromRgba(pixels.data(), w, h) : OpaqueRows{};
        texture_memory::PrefaultedBlock surfaceMemory;
        // A 512 x 512 picture is 1,048,576 bytes, just enough to qualify. Such a picture counts
        // twice towards the limit, once for its pixels and once for its surface.
        if (ok && _prefault && pixels.size() >= kPrefaultFromBytes)
            surfaceMemory = texture_memory::PrefaultedBlock::forPixels(pixels.size());
        lock.lock();
        job->pixels = std::move(pixels);
        job->opaque = std::move(opaque);
        job->surfaceMemory = std::move(surfaceMemory);
        job->failed = !ok;
        job->decoded = true;
        _waitingBytes += job->pixels.size();
        _surfaceMemoryBytes += job->surfaceMemory.pixelBytes();
        // All are woken, because a single wake-up could reach a decoder instead of the finish()
        // waiting for this job.
        _wake.notify_all();
    }
}

std::size_t TextureUploader::decodedBytes() const {
    std::lock_guard<std::mutex> lock(_mutex);
    return _waitingBytes;
}

std::size_t TextureUploader::waitingBytesLocked() const { return _waitingBytes + _surfaceMemoryBytes; }

SDL_Texture* TextureUploader::createTexture(Job& job) {
    // Read before the offer, since a block that is taken reports 0 bytes afterwards.
    const std::size_t held = job.surfaceMemory.pixelBytes();
    SDL_Texture* texture = nullptr;
    {
        texture_memory::BlockOffer offer(job.surfaceMemory);
        texture = SDL_CreateTexture(_renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, job.width,
                                    job.height);
    }
    if (held == 0) return texture;
    {
        // Taken, the memory is the texture's; else it is of no more use.
        std::lock_guard<std::mutex> lock(_mutex);
        _surfaceMemoryBytes -= std::min(_surfaceMemoryBytes, held);
        if (job.surfaceMemory) _toFree.push_back(Leftovers{{}, std::move(job.surfaceMemory)});
    }
    _wake.notify_all();
    return texture;
}

bool TextureUploader::uploadRows(Job& job, int maxRows) {
    // True means nothing is left to do, not success: a failed job must also reach handOver(),
    // which reports it.
    if (job.failed || job.width <= 0 || job.height <= 0) return true;
    if (!job.uploaded) {
        job.uploaded = createTexture(job);
        if (!job.uploaded) {
            job.failed = true;
            return true;
        }
        SDL_SetTextureScaleMode(job.uploaded, SDL_ScaleModeLinear);
    }
    // At least one row goes up per call, so a tiny budget still makes progress. A height of 1000
    // with maxRows 300 takes strips of 300, 300, 300 and 100.
    const int rows = std::min(std::max(1, maxRows), job.height - job.rowsDone);
    const SDL_Rect strip{0, job.rowsDone, job.width, rows};
    const std::size_t pitch = static_cast<std::size_t>(job.width) * 4;
    if (SDL_UpdateTexture(job.uploaded, &strip, job.pixels.data() + pitch * static_cast<std::size_t>(job.rowsDone),
                          static_cast<int>(pitch)) != 0) {
        job.failed = true;
        return true;
    }
    job.rowsDone += rows;
    return job.rowsDone >= job.height;
}

TextureUploader::Uploaded TextureUploader::handOver(const Texture2D* key) {
    auto it = _jobs.find(key);
    if (it == _jobs.end()) return {};
    std::shared_ptr<Job> job = it->second;
    _jobs.erase(it);
    _order.erase(std::find(_order.begin(), _order.end(), job));
    // A decoded picture has pixels; a file that gave none was logged, with the reason,
    // on the thread that decoded it.
    const bool undecoded = job->pixels.empty();
    {
        // The decoded copy goes; the texture is the one copy left.
        std::lock_guard<std::mutex> lock(_mutex);
        _waitingBytes -= std::min(_waitingBytes, job->pixels.size());
        // Adds nothing if createTexture() already settled the block, as its size is then 0.
        _surfaceMemoryBytes -= std::min(_surfaceMemoryBytes, job->surfaceMemory.pixelBytes());
        if (!job->pixels.empty() || job->surfaceMemory)
            _toFree.push_back(Leftovers{std::move(job->pixels), std::move(job->surfaceMemory)});
        job->pixels = {};
    }
    _wake.notify_all();
    SDL_Texture* texture = job->uploaded;
    job->uploaded = nullptr;
    // A strip that failed midway leaves a partly filled texture, which is not handed out.
    if (job->failed && texture) {
        SDL_DestroyTexture(texture);
        texture = nullptr;
    }
    if (!texture) {
        log::engine("TextureUploader: cannot upload texture '%s': %s", job->path.c_str(),
                    undecoded ? "the file could not be decoded" : SDL_GetError());
        return {};
    }
    return Uploaded{texture, std::move(job->opaque)};
}

void TextureUploader::pump(std::size_t budgetBytes, const Ready& ready) {
    std::size_t spent = 0;
    while (spent < budgetBytes && !_order.empty()) {
        std::shared_ptr<Job> job = _order.front();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            if (!job->decoded) return;  // decoded in order of asking: the rest waits too
        }
        const std::size_t pitch = static_cast<std::size_t>(std::max(1, job->width)) * 4;
        // The budget in whole rows: 1 MiB at a width of 1024 (4096 bytes a row) gives 256.
        const int rows = static_cast<int>(std::max<std::size_t>(1, (budgetBytes - spent) / pitch));
        const bool complete = uploadRows(*job, rows);
        spent += pitch * static_cast<std::size_t>(rows);
        if (!complete) return;
        const Texture2D* key = job->texture.get();
        RefPtr<Texture2D> keep = job->texture;
        // The job has left _jobs before `ready` runs, so requested(key) is already false inside
        // it.
        ready(key, handOver(key));
    }
}

TextureUploader::Uploaded TextureUploader::finish(const Texture2D* texture) {
    auto it = _jobs.find(texture);
    if (it == _jobs.end()) return {};
    std::shared_ptr<Job> job = it->second;
    {
        std::unique_lock<std::mutex> lock(_mutex);
        auto queued = std::find(_toDecode.begin(), _toDecode.end(), job);
        if (queued != _toDecode.end()) {
            // Not started: decoding it here is quicker than waiting for its turn.
            _toDecode.erase(queued);
            // Out of the queue, the job can no longer be picked up by a decoder, so its fields may
            // be filled without the lock.
            lock.unlock();
            job->failed = !Texture2D::decodeFile(job->path, job->width, job->height, job->pixels);
            if (!job->failed) job->opaque = OpaqueRows::fromRgba(job->pixels.data(), job->width, job->height);
            lock.lock();
            job->decoded = true;
            _waitingBytes += job->pixels.size();
        } else {
            // A decoder has already taken this job, so the byte limit cannot hold it back; if it
            // is decoded, this returns at once.
            _wake.wait(lock, [&] { return job->decoded; });
        }
    }
    // Continues from rowsDone, so strips already sent by pump() are not repeated.
    while (!uploadRows(*job, job->height)) {
    }
    RefPtr<Texture2D> keep = job->texture;
    return handOver(texture);
}

}  // namespace engine
