#include "render/TextureMemory.h"

#include <SDL.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace engine::texture_memory {

namespace {

// The functions SDL had, set once by install() and read only after it.
struct Allocator {
    SDL_malloc_func malloc = nullptr;
    SDL_calloc_func calloc = nullptr;
    SDL_realloc_func realloc = nullptr;
    SDL_free_func free = nullptr;
};
Allocator g_sdl;
std::atomic<bool> g_installed{false};
std::atomic<std::size_t> g_taken{0};
thread_local BlockOffer* t_offer = nullptr;

void* SDLCALL allocate(size_t size) {
    if (t_offer)
        if (void* block = t_offer->take(size)) return block;
    return g_sdl.malloc(size);
}
void* SDLCALL allocateZeroed(size_t count, size_t size) { return g_sdl.calloc(count, size); }
void* SDLCALL reallocate(void* memory, size_t size) { return g_sdl.realloc(memory, size); }
void SDLCALL release(void* memory) { g_sdl.free(memory); }

}  // namespace

void install() {
    static std::once_flag once;
    std::call_once(once, [] {
        SDL_GetMemoryFunctions(&g_sdl.malloc, &g_sdl.calloc, &g_sdl.realloc, &g_sdl.free);
        // A thread inside SDL meanwhile may pair an old function with a new one: both end
        // in the same allocator.
        g_installed = SDL_SetMemoryFunctions(allocate, allocateZeroed, reallocate, release) == 0;
    });
}

bool installed() { return g_installed; }

std::size_t blocksTaken() { return g_taken; }

PrefaultedBlock PrefaultedBlock::forPixels(std::size_t pixelBytes) {
    PrefaultedBlock block;
    if (!installed() || pixelBytes == 0) return block;
    auto* data = static_cast<unsigned char*>(g_sdl.malloc(pixelBytes + kAllocationSlack));
    if (!data) return block;
    // A write, not a read: a read maps the shared zero page and leaves the fault for later.
    // Volatile, and no memset: a compiler may turn malloc and a clear into calloc, which
    // touches nothing.
    const long page = sysconf(_SC_PAGESIZE);
    const std::size_t step = page > 0 ? static_cast<std::size_t>(page) : 4096;
    volatile unsigned char* bytes = data;
    const std::size_t size = pixelBytes + kAllocationSlack;
    for (std::size_t i = 0; i < size; i += step) bytes[i] = 0;
    bytes[size - 1] = 0;
    block._data = data;
    block._pixelBytes = pixelBytes;
    return block;
}

PrefaultedBlock::~PrefaultedBlock() { reset(); }

PrefaultedBlock::PrefaultedBlock(PrefaultedBlock&& other) noexcept
    : _data(std::exchange(other._data, nullptr)), _pixelBytes(std::exchange(other._pixelBytes, 0)) {}

PrefaultedBlock& PrefaultedBlock::operator=(PrefaultedBlock&& other) noexcept {
    if (this != &other) {
        reset();
        _data = std::exchange(other._data, nullptr);
        _pixelBytes = std::exchange(other._pixelBytes, 0);
    }
    return *this;
}

void PrefaultedBlock::reset() {
    if (_data) g_sdl.free(_data);
    _data = nullptr;
    _pixelBytes = 0;
}

BlockOffer::BlockOffer(PrefaultedBlock& block) : _block(block), _previous(t_offer) { t_offer = this; }

BlockOffer::~BlockOffer() { t_offer = _previous; }

void* BlockOffer::take(std::size_t size) {
    if (_taken || !_block || size < _block._pixelBytes || size > _block._pixelBytes + kAllocationSlack)
        return nullptr;
    _taken = true;
    ++g_taken;
    void* data = std::exchange(_block._data, nullptr);
    _block._pixelBytes = 0;
    return data;
}

}  // namespace engine::texture_memory
