#pragma once
// Which renderer the window draws with. SDL's OpenGL renderer on a software rasteriser
// (Mesa's llvmpipe, softpipe or swrast: a machine without a GPU, a virtual machine, a
// remote desktop) keeps one to three cores busy on an idle screen and holds some 80 MB
// more, where drawing in software takes a fifth of one; there the window draws in
// software. A real GPU keeps OpenGL.
//
// Reading the GL renderer's name means starting OpenGL, and on a software rasteriser
// that start alone loads LLVM and its threads for good. So EGL is asked first which GL
// devices the machine has, which loads no driver: where every one is a software
// rasteriser, OpenGL is not started at all. Otherwise SDL's OpenGL renderer is made, as
// it would be anyway, and its context names the rasteriser.

#include <string>

struct SDL_Renderer;

namespace engine::platform {

enum class RendererOption {
    Auto,      // OpenGL on a GPU, software otherwise
    Software,  // never OpenGL
    OpenGL,    // OpenGL whatever it runs on
};

// "software" or "opengl" (what --renderer takes); false for anything else.
bool parseRendererOption(const std::string& text, RendererOption& out);

// GL_RENDERER of one of Mesa's software rasterisers ("llvmpipe (LLVM 15.0.6, 256 bits)",
// "softpipe", "Software Rasterizer", which swrast reports).
bool isSoftwareRasterizer(const std::string& glRenderer);

// The EGL extensions of a device (EGL_EXTENSIONS of eglQueryDeviceStringEXT) are those
// of Mesa's software device.
bool isSoftwareDevice(const std::string& deviceExtensions);

// The GL devices EGL lists; `listed` false where EGL or its device list cannot be had.
struct GpuCensus {
    bool listed = false;
    int hardware = 0;
    int software = 0;
};
GpuCensus countGlDevices();

// What to make before anything else is known.
enum class RendererStart {
    Software,              // the software path
    OpenGL,                // SDL's OpenGL renderer, kept whatever it runs on
    OpenGLUnlessSoftware,  // SDL's OpenGL renderer, given up if it names a software rasteriser
};
// The plan for `option`; `census` counts only for RendererOption::Auto (the caller
// need not take one otherwise). `why` says why the plan is the software path.
RendererStart planRenderer(RendererOption option, const GpuCensus& census, std::string& why);

// GL_RENDERER of the context of `renderer`, when it is one of SDL's OpenGL renderers
// (which leave their context current once made); empty otherwise.
std::string glRendererOf(SDL_Renderer* renderer);

// After SDL's OpenGL renderer was made: true (with `why`) when the plan gives it up
// for the software path, as its context's GL_RENDERER names a software rasteriser.
bool givesUpOpenGL(RendererStart plan, const std::string& glRenderer, std::string& why);

}  // namespace engine::platform
