// The renderer choice; the figures behind it are in the comment on choose_rendering.
#include "rendering.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace larkpage {
namespace {

// Variables through which a user (or a distribution's wrapper) picks how GTK or WebKit render.
constexpr std::array<const char*, 6> kRenderingVariables = {
    "GSK_RENDERER",
    "WEBKIT_SKIA_ENABLE_CPU_RENDERING",
    "WEBKIT_DISABLE_COMPOSITING_MODE",
    "WEBKIT_DISABLE_DMABUF_RENDERER",
    "WEBKIT_SKIA_CPU_PAINTING_THREADS",
    "WEBKIT_SKIA_GPU_PAINTING_THREADS",
};

constexpr std::array<std::string_view, 4> kSoftwareGl = {"llvmpipe", "softpipe", "swrast",
                                                         "software"};

std::string lower(std::string_view s) {
  std::string out(s);
  std::transform(out.begin(), out.end(), out.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}

}  // namespace

// Measured in the real program under Xvfb with Mesa llvmpipe, whole process tree: the defaults
// (GL compositing, Skia on GL) burnt 14–21 s of CPU on a first start compiling shaders and typed
// at p99 40–308 ms in a 23,000-word scene; CPU raster with compositing kept started in 1.4–1.8 s
// on 2–3 s of CPU and typed at p99 27–34 ms. Compositing off starts fast but takes seconds per
// key in that scene, and GTK's cairo renderer saves memory but slows typing: neither is chosen.
// On a real GPU the defaults raster on the GPU and are left as they are.
Rendering choose_rendering(const GraphicsProbe& probe) {
  for (const char* name : kRenderingVariables) {
    if (auto value = probe.env(name); value && !value->empty()) return Rendering::kAsUserSet;
  }
  if (!probe.has_render_node()) return Rendering::kCpuRaster;
  const auto renderer = probe.gl_renderer();
  if (!renderer || is_software_gl(*renderer)) return Rendering::kCpuRaster;
  return Rendering::kDefaults;
}

bool is_software_gl(std::string_view renderer) {
  const std::string name = lower(renderer);
  return std::any_of(kSoftwareGl.begin(), kSoftwareGl.end(),
                     [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

std::vector<std::pair<std::string, std::string>> rendering_environment(Rendering choice) {
  if (choice == Rendering::kCpuRaster) return {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}};
  return {};
}

}  // namespace larkpage
