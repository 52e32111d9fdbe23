#pragma once
// Pixel memory for the software renderer's textures that the main thread need not fault
// in. SDL_CreateTexture gives a software texture a freshly allocated surface and clears
// it: for a pack page of 47 MB that is some 20 ms of the kernel mapping and zeroing pages,
// on the main thread. A worker can allocate the memory and write each page beforehand;
// SDL's clear of mapped memory then costs an eighth of that. SDL 2 has no public way to
// hand a texture its memory, so this goes through SDL's allocator hooks: install() routes
// SDL's allocations through functions that pass each request on to the allocator SDL had,
// except the one request a BlockOffer on the calling thread waits for.

#include <cstddef>

namespace engine::texture_memory {

// Once, before SDL starts; later calls do nothing. Memory SDL allocated before stays
// valid, since every request still ends in the allocator SDL had. The sanitizers'
// allocators sit behind that one as well, so this works under them unchanged.
void install();
bool installed();
// Blocks handed to SDL so far.
std::size_t blocksTaken();

// What SDL asks for beyond a surface's pixels: SDL_SIMDAlloc's alignment (at most 64),
// padding to it and the pointer it keeps before the aligned pixels.
constexpr std::size_t kAllocationSlack = 256;

// Memory for a surface of `pixelBytes`, allocated by SDL's allocator and each page
// written once, on the thread that makes it.
class PrefaultedBlock {
public:
    PrefaultedBlock() = default;
    // Empty when the memory cannot be had or install() has not run.
    static PrefaultedBlock forPixels(std::size_t pixelBytes);
    ~PrefaultedBlock();
    PrefaultedBlock(PrefaultedBlock&& other) noexcept;
    PrefaultedBlock& operator=(PrefaultedBlock&& other) noexcept;
    PrefaultedBlock(const PrefaultedBlock&) = delete;
    PrefaultedBlock& operator=(const PrefaultedBlock&) = delete;

    explicit operator bool() const { return _data != nullptr; }
    const unsigned char* begin() const { return _data; }
    const unsigned char* end() const { return _data ? _data + _pixelBytes + kAllocationSlack : nullptr; }
    std::size_t pixelBytes() const { return _pixelBytes; }

private:
    friend class BlockOffer;
    void reset();
    unsigned char* _data = nullptr;
    std::size_t _pixelBytes = 0;
};

// While it lives, the calling thread's first SDL allocation of between the block's pixel
// bytes and that plus kAllocationSlack gets the block, which from then on is SDL's (freed
// with the surface it became). Made around one SDL_CreateTexture; other allocations and
// other threads are served as ever.
class BlockOffer {
public:
    explicit BlockOffer(PrefaultedBlock& block);
    ~BlockOffer();
    BlockOffer(const BlockOffer&) = delete;
    BlockOffer& operator=(const BlockOffer&) = delete;

    bool taken() const { return _taken; }
    // The block, when `size` is the request it waits for and it is still here.
    void* take(std::size_t size);

private:
    PrefaultedBlock& _block;
    BlockOffer* _previous;
    bool _taken = false;
};

}  // namespace engine::texture_memory
