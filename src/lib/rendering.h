// How the web view and GTK render on this machine: the choice made once before they start.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkpage {

enum class Rendering {
  kAsUserSet,  // the user set a rendering variable: none of ours is set
  kDefaults,   // a real GPU: GTK's and WebKit's own choice
  kCpuRaster,  // software GL: WebKit rasterises on the CPU and keeps compositing (of the damage
               // only), GTK draws with cairo
};

// What the choice looks at; each fact is asked for only when the choice needs it, so a machine
// that decides early never makes a GL context.
struct GraphicsProbe {
  std::function<std::optional<std::string>(const char* name)> env;  // a variable's value
  std::function<bool()> has_render_node;                            // /dev/dri/renderD* exists
  std::function<std::optional<std::string>()> gl_renderer;          // GL_RENDERER; none without GL
};

// Picks the renderer: a user's own rendering variables win; software GL (or no GL, or no render
// node) gets CPU raster and cairo; a real GPU keeps the defaults.
[[nodiscard]] Rendering choose_rendering(const GraphicsProbe& probe);

// The choice where it needs no GL context (the user's variables, or no render node), which is
// known before GTK opens the display; none where it needs one.
[[nodiscard]] std::optional<Rendering> choose_rendering_without_gl(const GraphicsProbe& probe);

// Whether a GL renderer string names one of Mesa's software rasterisers (or another software GL).
[[nodiscard]] bool is_software_gl(std::string_view renderer);

// Whether the web view keeps GTK's overlay scrollbars (shown on scroll, then faded out) or draws
// permanent ones.
[[nodiscard]] bool overlay_scrollbars(Rendering choice);

// Whether the host keeps the memory of one frame for the next while frames are being drawn,
// rather than giving it back to the system after each.
[[nodiscard]] bool keeps_frame_memory(Rendering choice);

// The variables (name, value) that put a choice into effect, for the host and its web processes.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> rendering_environment(
    Rendering choice);

// Variables (name, value) for GDK under a choice known before it opens the display; each is set
// only where the user has not set it already.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> display_environment(
    Rendering choice);

// Variables (name, value) for the memory allocator of the web processes under a choice; each is
// set only where the user has not set it already.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> allocator_environment(
    Rendering choice);

// Variables (name, value) for the script engine's collector in the web processes, under every
// choice; each is set only where the user has not set it already.
[[nodiscard]] std::vector<std::pair<std::string, std::string>> collector_environment();

// The web view's features (WebKit's identifiers) that a choice turns on in its settings.
[[nodiscard]] std::vector<std::string> rendering_features(Rendering choice);

}  // namespace larkpage
