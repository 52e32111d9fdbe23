/*
 * Settles between OpenGL and software drawing in up to two stages. planRenderer turns the option
 * and, for Auto, the census from countGlDevices into a plan. Where that plan is
 * OpenGLUnlessSoftware, the renderer has to be made before glRendererOf can read its name and
 * givesUpOpenGL can judge it. No state is kept here between the calls.
 */
#include "app/RendererChoice.h"

#include <SDL.h>
#include <SDL_egl.h>

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <sstream>
#include <vector>

namespace engine::platform {

namespace {

std::string lower(std::string text) {
    // std::tolower is undefined for negative values, hence the unsigned char.
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// Compares whole words, since extension lists are separated by spaces and one extension's name may
// begin another's. A null list, as a failed EGL query returns, holds nothing.
bool hasToken(const char* list, const std::string& token) {
    if (!list) return false;
    std::istringstream words(list);
    std::string word;
    while (words >> word)
        if (word == token) return true;
    return false;
}

}  // namespace

bool parseRendererOption(const std::string& text, RendererOption& out) {
    if (text == "software") {
        out = RendererOption::Software;
    } else if (text == "opengl") {
        out = RendererOption::OpenGL;
    } else {
        return false;
    }
    return true;
}

// Finds the name anywhere, in any case: "llvmpipe (LLVM 15.0.6, 256 bits)" matches on "llvmpipe".
// An empty name matches nothing and so counts as not software.
bool isSoftwareRasterizer(const std::string& glRenderer) {
    const std::string name = lower(glRenderer);
    for (const char* rasterizer : {"llvmpipe", "softpipe", "swrast", "software rasterizer"})
        if (name.find(rasterizer) != std::string::npos) return true;
    return false;
}

bool isSoftwareDevice(const std::string& deviceExtensions) {
    return hasToken(deviceExtensions.c_str(), "EGL_MESA_device_software");
}

GpuCensus countGlDevices() {
    GpuCensus census;
    // Left loaded: SDL's OpenGL start, where one follows, finds the same libraries.
    void* egl = dlopen("libEGL.so.1", RTLD_LAZY | RTLD_LOCAL);
    if (!egl) return census;
    auto getProc = reinterpret_cast<PFNEGLGETPROCADDRESSPROC>(dlsym(egl, "eglGetProcAddress"));
    auto queryString = reinterpret_cast<PFNEGLQUERYSTRINGPROC>(dlsym(egl, "eglQueryString"));
    if (!getProc || !queryString) return census;
    const char* clientExtensions = queryString(EGL_NO_DISPLAY, EGL_EXTENSIONS);
    if (!hasToken(clientExtensions, "EGL_EXT_device_enumeration") && !hasToken(clientExtensions, "EGL_EXT_device_base"))
        return census;
    auto queryDevices = reinterpret_cast<PFNEGLQUERYDEVICESEXTPROC>(getProc("eglQueryDevicesEXT"));
    auto queryDeviceString = reinterpret_cast<PFNEGLQUERYDEVICESTRINGEXTPROC>(getProc("eglQueryDeviceStringEXT"));
    if (!queryDevices || !queryDeviceString) return census;
    EGLint count = 0;
    if (!queryDevices(0, nullptr, &count) || count <= 0) return census;
    std::vector<EGLDeviceEXT> devices(static_cast<std::size_t>(count));
    if (!queryDevices(count, devices.data(), &count)) return census;
    // The second query reports how many handles it wrote, which may be fewer than the first
    // counted; the unfilled entries are dropped.
    devices.resize(static_cast<std::size_t>(std::max<EGLint>(count, 0)));
    for (EGLDeviceEXT device : devices) {
        const char* extensions = queryDeviceString(device, EGL_EXTENSIONS);
        // A device whose extensions can't be read counts as hardware, so it can't lead
        // planRenderer to rule OpenGL out.
        ++(isSoftwareDevice(extensions ? extensions : "") ? census.software : census.hardware);
    }
    // Set only here: each earlier return leaves `listed` false, which planRenderer takes as
    // "unknown" and not as "no GPU".
    census.listed = !devices.empty();
    return census;
}

RendererStart planRenderer(RendererOption option, const GpuCensus& census, std::string& why) {
    why.clear();
    switch (option) {
        case RendererOption::Software:
            why = "as --renderer asks";
            return RendererStart::Software;
        case RendererOption::OpenGL:
            return RendererStart::OpenGL;
        case RendererOption::Auto:
            break;
    }
    // One software device and no hardware gives Software; one of each goes on to the check of
    // OpenGL's own name.
    if (census.listed && census.hardware == 0) {
        why = "no GPU here: OpenGL would run on Mesa's software rasteriser";
        return RendererStart::Software;
    }
    // A GPU, or no word from EGL: OpenGL's own name for what it runs on decides.
    return RendererStart::OpenGLUnlessSoftware;
}

std::string glRendererOf(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    // Comparing six characters also accepts SDL's "opengles" and "opengles2" renderers.
    if (!renderer || SDL_GetRendererInfo(renderer, &info) != 0 || std::strncmp(info.name, "opengl", 6) != 0) return {};
    if (!SDL_GL_GetCurrentContext()) return {};
    constexpr unsigned kGlRenderer = 0x1F01;  // GL_RENDERER, the same in every GL and GLES
    using GetString = const unsigned char* (*)(unsigned);
    auto getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"));
    const unsigned char* name = getString ? getString(kGlRenderer) : nullptr;
    return name ? std::string(reinterpret_cast<const char*>(name)) : std::string();
}

// Only OpenGLUnlessSoftware can be reversed. An empty name, when glRendererOf learnt nothing,
// keeps OpenGL.
bool givesUpOpenGL(RendererStart plan, const std::string& glRenderer, std::string& why) {
    if (plan != RendererStart::OpenGLUnlessSoftware || !isSoftwareRasterizer(glRenderer)) return false;
    why = "OpenGL here runs on a software rasteriser (" + glRenderer + ")";
    return true;
}

}  // namespace engine::platform
