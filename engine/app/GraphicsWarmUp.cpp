#include "app/GraphicsWarmUp.h"

#include <dlfcn.h>
#include <link.h>

#include <string>

namespace engine::platform {

namespace {

// What SDL and GLVND open for OpenGL on X11, then Mesa's driver. The drivers are one
// file under many names, so any of them loads the one a display picks.
void loadGraphicsLibraries() {
    // Kept open for the process: the renderer opens them again and gets these.
    void* gl = dlopen("libGL.so.1", RTLD_NOW | RTLD_LOCAL);
    void* mesa = dlopen("libGLX_mesa.so.0", RTLD_NOW | RTLD_LOCAL);
    (void)gl;
    if (!mesa) return;
    link_map* map = nullptr;
    if (dlinfo(mesa, RTLD_DI_LINKMAP, &map) != 0 || !map || !map->l_name) return;
    const std::string path = map->l_name;
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return;
    // Mesa's loader opens its drivers with these flags; opened alike, they are the same.
    dlopen((path.substr(0, slash) + "/dri/swrast_dri.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
}

}  // namespace

GraphicsWarmUp::~GraphicsWarmUp() { finish(); }

void GraphicsWarmUp::start() {
    if (_thread.joinable()) return;
    _done = false;
    _thread = std::thread([this] {
        loadGraphicsLibraries();
        _done = true;
    });
}

void GraphicsWarmUp::finish() {
    if (_thread.joinable()) _thread.join();
}

}  // namespace engine::platform
