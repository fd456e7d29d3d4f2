// The renderer choice; the figures behind it are in the comment on choose_rendering.
#include "rendering.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <optional>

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

// Measured in the real program under Xvfb with Mesa llvmpipe, whole process tree, each beside the
// others in one run on a loaded machine. The defaults (GL in GTK, Skia on GL in WebKit) burn
// 9–16 s of CPU on a first start compiling shaders (ready after 6.2 s) and type at p99 220–390 ms
// in a 23,000-word scene. WebKit's CPU raster with compositing kept: ready after 1.6 s on 2.2 s of
// CPU, but GTK still composites through llvmpipe, costing 70 MB of PSS in the host and, when the
// machine is busy, typing at p95 40–500 ms. With GTK's cairo renderer beside it: ready after
// 1.25–1.35 s on 1.6–1.8 s of CPU, 80–120 MB less PSS in all (276–303 MB idle with 1,000
// documents), typing p95 37–51 ms, p99 44–66 ms, the best of all under load. Compositing off takes
// seconds per key in a long scene and is never chosen: re-measured with the damage alone
// composited and the page drawn in runs, it held 225 MB of PSS idle with 1,000 documents against
// 382, but typing in the 23,000-word scene took 5.0 s per key at the median (p95 8.7 s) against
// 43 ms, the web process painting 103 ms per key. On a real GPU the defaults raster on the GPU and
// are kept.
Rendering choose_rendering(const GraphicsProbe& probe) {
  if (auto early = choose_rendering_without_gl(probe)) return *early;
  const auto renderer = probe.gl_renderer();
  if (!renderer || is_software_gl(*renderer)) return Rendering::kCpuRaster;
  return Rendering::kDefaults;
}

std::optional<Rendering> choose_rendering_without_gl(const GraphicsProbe& probe) {
  for (const char* name : kRenderingVariables) {
    if (auto value = probe.env(name); value && !value->empty()) return Rendering::kAsUserSet;
  }
  if (!probe.has_render_node()) return Rendering::kCpuRaster;
  return std::nullopt;
}

bool is_software_gl(std::string_view renderer) {
  const std::string name = lower(renderer);
  return std::any_of(kSoftwareGl.begin(), kSoftwareGl.end(),
                     [&](std::string_view s) { return name.find(s) != std::string::npos; });
}

// Each frame of an overlay scrollbar's fade is a whole composited frame: on llvmpipe the fade after
// start-up (and after every scroll) kept the tree busy for 3 s at 7–8 cores, about 20 s of CPU,
// against 0.02 s with permanent scrollbars. On a GPU such frames cost next to nothing.
bool overlay_scrollbars(Rendering choice) { return choice != Rendering::kCpuRaster; }

// GTK's cairo renderer takes fresh blocks the size of the window for each frame (the web view's
// picture among them) and frees them after; the C library handed them back to the system at once,
// so each frame faulted in and zeroed them anew: two thirds of the host's 25–27 ms of CPU per key
// in the 23,000-word scene went to the kernel, and a key arriving meanwhile waited. Kept from one
// frame to the next: 18 ms per key, and keydown to the end of the next frame p50 / p95 / p99
// 30 / 52 / 66 ms against 44 / 74 / 83 beside it (load 0.2–0.3 per core). The same in the web
// processes changed nothing more. A while after the last frame all that is free goes back,
// more than the C library gave back by itself: idle with 1,000 documents the host's PSS is 57 MB
// against 70. The other way round, memory handed back sooner in every process (GLIBC_TUNABLES
// trim_threshold 256 KB, mmap_threshold 1 MB) saved 16 MB of distinct pages idle with 1,000
// documents, but typing went p95 / p99 95 / 129 → 112 / 159 ms, a wheel step p50 / p95 24 / 41 →
// 31 / 54 ms and the later start to ready 2.43 → 2.51 s. Measured with cairo only; the other
// choices are left as they are.
bool keeps_frame_memory(Rendering choice) { return choice == Rendering::kCpuRaster; }

// GTK on cairo still loads Mesa and LLVM in the host (8 MB of their relocated pages are its own):
// GDK opens GL with an X11 display to pick its visual, and WebKit composites only where GDK can
// make GL. With GDK's GL turned off (GDK_DEBUG=gl-disable) WebKit falls back to drawing without
// compositing, the mode ruled out above. Fewer llvmpipe threads (LP_NUM_THREADS=0) changed
// nothing measurable. On a home's first start llvmpipe spends about 0.75 s of CPU compiling the
// compositor's shaders; with its JIT unoptimised (GALLIVM_PERF=nopt) the first start took 2.58 s
// of CPU to ready against 2.89, but every frame ran slower: typing in the 23,000-word scene p50 /
// p95 28 / 55 ms against 21 / 41, a wheel step 28 / 67 against 22 / 53 (load 0.15–0.3 per core).
// Fewer painting threads (WEBKIT_SKIA_CPU_PAINTING_THREADS 0, 1 or 2 beside our other variables)
// saved 1–2 MB of distinct pages idle with 1,000 documents, within the spread; set alone, the
// variable counts as the user's own rendering choice and this one is not made.
std::vector<std::pair<std::string, std::string>> rendering_environment(Rendering choice) {
  if (choice == Rendering::kCpuRaster) {
    return {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}, {"GSK_RENDERER", "cairo"}};
  }
  return {};
}

// GDK on X11 tries EGL first and, not taking a software EGL, sets up GLX as well: Mesa and its
// rasteriser were loaded and set up twice in the host (and in the web process, whose GTK opens
// the display too) before the window was made. Told to take EGL, GDK sets them up once. A later
// start reached the page's DOMContentLoaded 23 ms sooner and the main screen 32–49 ms sooner, a
// first start its main screen 26 ms sooner and ready 73 ms sooner on 30 ms less CPU (one run, the
// change in the slot that reads slower, load 0.1 per core); over 16 starts the page asked for
// index.html 25–36 ms sooner. Known before the display opens only where there is no render node: a
// render node with software GL behind it keeps GDK's own way.
std::vector<std::pair<std::string, std::string>> display_environment(Rendering choice) {
  if (choice == Rendering::kCpuRaster) return {{"GDK_DEBUG", "gl-egl"}};
  return {};
}

// With CPU raster the web process runs some 80 threads (two llvmpipe pools of one per core, the
// compositor's, Skia's painters), and glibc gives each thread that allocates an arena of its own,
// up to eight per core: idle with 1,000 documents, memory freed in one arena stayed there while
// another grew. Two arenas in all: the web process's private dirty memory 136.5 MB against 147.9,
// the tree's distinct pages 376.6 against 388.5 MB, the later start ready at 1.51 s against 1.57
// (load 0.56 per core at the median); typing in the 23,000-word scene p50 / p95 / p99 20 / 31 / 40
// ms against 20 / 30 / 43, the web process's CPU per key 37.9 ms against 39.2 (load 0.16).
std::vector<std::pair<std::string, std::string>> allocator_environment(Rendering choice) {
  if (choice == Rendering::kCpuRaster) return {{"MALLOC_ARENA_MAX", "2"}};
  return {};
}

// JavaScriptCore collects the young objects on a timer armed by allocation, its delay the last
// such collection's length (10 ms before the first) over a share of CPU that grows 0.25% per MB
// allocated: after the start's 7 MB the first collection came 570 ms later, 350–450 ms after the
// page had gone quiet, and ended the busy period itself (12 ms of the main thread, 25–30 ms of
// its helpers). At 2% per MB it comes 100 ms after, while the page is still busy drawing the
// editor: the later start ready at 1.39–1.50 s against 1.66–1.72 (two runs of both orders, load
// 0.2–0.8 per core), typing in the 23,000-word scene unchanged (p95 32–37 ms against 30–39).
// Higher shares, or a cap above 10% of CPU, brought a first collection during the main screen's
// build and a second one after the quiet had begun. A collection of everything still follows
// about 4 s later, as before. WebKitGTK 6.0 has no call that collects at a time of our choosing.
//
// Ruled out for memory idle with 1,000 documents (the tree's distinct pages, 372–378 MB; medians of
// three starts, load 0.1–0.35 per core): collecting sooner (JSC_largeHeapSize, the allocation
// before a collection, 4, 8 or 16 MB against 32) held 6–32 MB more, later (64, 128 MB) the same.
// The optimising compiler off (JSC_useDFGJIT=0) held 10–14 MB less, with start-up and typing in the
// 23,000-word scene as before, but a search keystroke in the 1,000 documents took 16–17 ms against
// 11–15 and the Compile previews 53–160 ms against 44–103; its top tier alone off (FTL), one
// compiler thread each, or optimising only after 5–100 times the usual warm-up saved 1–6 MB.
// JavaScriptCore's mini mode (JSC_forceMiniVMMode=1: every collection a full one, WebKit's
// allocator in its compact mode) held 14 MB less PSS, but a first start took 230–330 ms more CPU
// to ready and the main screen came 30–110 ms later (both orders, load 0.2–0.4 per core); the
// system's allocator in place of WebKit's (Malloc=1) held 14 MB more.
std::vector<std::pair<std::string, std::string>> collector_environment() {
  return {{"JSC_percentCPUPerMBForEdenTimer", "0.02"}};
}

// WebKit composites through llvmpipe even when it rasterises on the CPU, and by default it
// recomposites the whole view each frame: typing in the 23,000-word scene, 79 of the web process's
// 101 ms of CPU per key were llvmpipe's threads. Compositing only the damaged part: 22 of 46 ms,
// and p50 / p95 / p99 20 / 30 / 37 ms against 22 / 36 / 43 beside it (load 0.6 per core). Most of
// what is left of a key's time is the engine's wait for a frame: keydown to the frame's start
// takes 15 ms at the median, as in a bare editable element holding the same text (whose p95 is
// 26 ms), and fewer llvmpipe threads, other raster threads or GTK on GL did not shorten it. Off by
// default upstream for what it cost on real GPUs, so only here.
//
// Kept on: scrolled boxes scrolled off the main thread. Each (binder, page, inspector) is then a
// layer of its own with tiles beyond what it shows, each tile a texture in llvmpipe's memory.
// Drawn into the page's layer instead (AsyncOverflowScrolling off), idle with 1,000 documents the
// tree held 30 MB fewer distinct pages (413 → 383 MB) and typing in the 23,000-word scene kept its
// latency, but each frame that grows the page repaints what it shows: opening the 340-scene folder
// kept the web process busy 2.0–2.1 s against 1.3–1.4 s, and a key cost 25 ms more CPU.
//
// Left as it is: the web view's opaque background. Software GL compiles a fragment shader variant
// per blending state and per power-of-two-ness of the tile textures drawn: the opaque root layer
// needs the unblended ones, the panes' scrolled contents (never marked opaque by WebKit) and the
// Start dialog's veil the blended ones, 10 shader-cache entries on a first start against the
// engine floor's 6. A transparent background (the page still painting its desk) draws the root
// layer blended too: the same pixels, 6 entries and 0.37–0.45 s less CPU to a first start's ready,
// but the root layer is then blended in every frame: typing in the 23,000-word scene took 2.5–4.8
// ms more of the web process's CPU per key and p99 2–3 ms longer (load 0.3–0.8 per core). A
// background whose alpha is short of 1 does the same, whatever the page paints.
std::vector<std::string> rendering_features(Rendering choice) {
  if (choice == Rendering::kCpuRaster) return {"UseDamagingInformationForCompositing"};
  return {};
}

}  // namespace larkpage
