// The window's choice of renderer: Mesa's software rasterisers told from GPUs by their
// GL_RENDERER and EGL device extensions, and the plan for each option and machine.

#include <gtest/gtest.h>

#include <string>

#include "app/RendererChoice.h"

using namespace engine::platform;

namespace {

TEST(RendererChoice, SoftwareRasterisersAreToldByTheirGlRenderer) {
    struct Case {
        const char* name;
        bool software;
    };
    const Case cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"llvmpipe (LLVM 11.0.1, 128 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},  // swrast
        {"Mesa X11 swrast", true},
        {"zink (llvmpipe (LLVM 15.0.6, 256 bits))", true},  // zink on Mesa's CPU Vulkan
        {"LLVMPIPE (LLVM 15.0.6, 256 bits)", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"AMD Radeon RX 6600 (navi23, LLVM 15.0.6, DRM 3.49, 6.1.0-13-amd64)", false},  // LLVM, but a GPU
        {"NVIDIA GeForce GTX 1060 6GB/PCIe/SSE2", false},
        {"virgl (Intel(R) Iris(R) Xe Graphics)", false},
        {"SVGA3D; build: RELEASE;  LLVM;", false},
        {"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(isSoftwareRasterizer(c.name), c.software) << c.name;
}

TEST(RendererChoice, MesasSoftwareDeviceIsToldByItsExtensions) {
    EXPECT_TRUE(isSoftwareDevice("EGL_MESA_device_software EGL_EXT_device_drm_render_node"));
    EXPECT_TRUE(isSoftwareDevice("EGL_MESA_device_software"));
    EXPECT_FALSE(isSoftwareDevice("EGL_EXT_device_drm EGL_EXT_device_drm_render_node"));
    EXPECT_FALSE(isSoftwareDevice("EGL_NV_device_cuda EGL_EXT_device_drm"));
    EXPECT_FALSE(isSoftwareDevice("EGL_MESA_device_software_x"));  // a whole name only
    EXPECT_FALSE(isSoftwareDevice(""));
}

TEST(RendererChoice, OnlyTheSoftwareAndOpenGLOptionsAreTaken) {
    RendererOption option = RendererOption::Auto;
    ASSERT_TRUE(parseRendererOption("software", option));
    EXPECT_EQ(option, RendererOption::Software);
    ASSERT_TRUE(parseRendererOption("opengl", option));
    EXPECT_EQ(option, RendererOption::OpenGL);
    for (const char* refused : {"", "OpenGL", "gl", "auto", "software ", "vulkan"})
        EXPECT_FALSE(parseRendererOption(refused, option)) << refused;
}

// Each option against each kind of machine: a forced option never looks at the machine;
// left to it, OpenGL is not even started where EGL lists only software devices.
TEST(RendererChoice, ThePlanFollowsTheOptionThenTheMachine) {
    const GpuCensus none;                   // EGL says nothing
    const GpuCensus softwareOnly{true, 0, 1};  // this machine: Mesa's software device alone
    const GpuCensus gpu{true, 1, 1};
    struct Case {
        RendererOption option;
        GpuCensus census;
        RendererStart plan;
        const char* why;  // part of the reason, for the software path
    };
    const Case cases[] = {
        {RendererOption::Software, gpu, RendererStart::Software, "--renderer"},
        {RendererOption::Software, softwareOnly, RendererStart::Software, "--renderer"},
        {RendererOption::OpenGL, softwareOnly, RendererStart::OpenGL, ""},
        {RendererOption::OpenGL, none, RendererStart::OpenGL, ""},
        {RendererOption::Auto, softwareOnly, RendererStart::Software, "no GPU"},
        {RendererOption::Auto, gpu, RendererStart::OpenGLUnlessSoftware, ""},
        {RendererOption::Auto, none, RendererStart::OpenGLUnlessSoftware, ""},
    };
    for (const Case& c : cases) {
        std::string why = "stale";
        EXPECT_EQ(planRenderer(c.option, c.census, why), c.plan) << static_cast<int>(c.option);
        if (c.plan == RendererStart::Software) {
            EXPECT_NE(why.find(c.why), std::string::npos) << why;
        } else {
            EXPECT_EQ(why, "");
        }
    }
}

// Once SDL's OpenGL renderer is up, its GL_RENDERER decides, unless OpenGL was asked for.
TEST(RendererChoice, OpenGLIsGivenUpOnlyForASoftwareRasteriserWhenLeftToTheMachine) {
    const std::string llvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";
    const std::string gpu = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
    std::string why;
    EXPECT_TRUE(givesUpOpenGL(RendererStart::OpenGLUnlessSoftware, llvmpipe, why));
    EXPECT_NE(why.find(llvmpipe), std::string::npos) << why;
    why.clear();
    EXPECT_FALSE(givesUpOpenGL(RendererStart::OpenGLUnlessSoftware, gpu, why));
    EXPECT_FALSE(givesUpOpenGL(RendererStart::OpenGLUnlessSoftware, "", why));  // no name: kept
    EXPECT_FALSE(givesUpOpenGL(RendererStart::OpenGL, llvmpipe, why));
    EXPECT_EQ(why, "");
}

}  // namespace
