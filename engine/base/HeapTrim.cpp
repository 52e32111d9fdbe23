/*
 * Returns free heap pages to the system under glibc, after a screen change or a full count of
 * frames; either restarts the count.
 */
#include "base/HeapTrim.h"

#include <cstdlib>  // defines __GLIBC__ on glibc

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace engine {

namespace {
unsigned g_framesSinceTrim = 0;
}

void releaseFreeHeapPages() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

void trimHeapAtFrameEnd(bool screenReplaced) {
    if (!screenReplaced && ++g_framesSinceTrim < kHeapTrimEveryFrames) return;
    g_framesSinceTrim = 0;
    releaseFreeHeapPages();
}

}  // namespace engine
