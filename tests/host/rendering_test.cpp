// The renderer choice per machine, and that a GL context is made only when the choice needs one.
#include "rendering.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>

namespace larkpage {
namespace {

// One machine as the probe reports it, with the choice expected for it. The cases also fix whether
// GL may be asked, because asking is part of the contract and not only a cost.
struct RenderCase {
  // Becomes the suffix of the test's name, so it may hold only letters, digits and underscores.
  const char* name;
  std::map<std::string, std::string> env;
  bool render_node;
  std::optional<std::string> gl;  // none: no GL context could be made
  Rendering expected;
  // When true, the early choice without GL has to come back empty.
  bool asks_gl;
};

class ChooseRendering : public ::testing::TestWithParam<RenderCase> {};

TEST_P(ChooseRendering, PicksPerMachine) {
  const RenderCase& c = GetParam();
  bool asked_gl = false;
  // The probe's callbacks are, in order, the variable lookup, the render node check and the GL
  // renderer's name. They capture locals by reference, so the probe must not be used after this
  // test body ends. A variable set to "" is passed on as an empty string and not as nullopt, which
  // leaves it to the code under test to treat the two alike.
  GraphicsProbe probe{[&](const char* name) -> std::optional<std::string> {
                        auto it = c.env.find(name);
                        return it == c.env.end() ? std::nullopt : std::optional(it->second);
                      },
                      [&] { return c.render_node; },
                      [&] {
                        asked_gl = true;
                        return c.gl;
                      }};
  EXPECT_EQ(choose_rendering(probe), c.expected);
  // Checked in both directions: an unneeded GL query fails the case just as a missing one does.
  EXPECT_EQ(asked_gl, c.asks_gl);
  // Before the display is open only a choice that needs no GL can be made, and it is the same one.
  asked_gl = false;
  const std::optional<Rendering> early = choose_rendering_without_gl(probe);
  EXPECT_FALSE(asked_gl);
  if (c.asks_gl) {
    EXPECT_EQ(early, std::nullopt);
  } else {
    EXPECT_EQ(early, c.expected);
  }
}

const std::string kIntel = "Mesa Intel(R) UHD Graphics 620 (KBL GT2)";
const std::string kLlvmpipe = "llvmpipe (LLVM 15.0.6, 256 bits)";

// The cases pin an order of precedence. A non-empty variable from the user wins first, even with
// no render node, and even when its value is "0". Next, a missing render node means CPU raster
// without asking GL, although NoRenderNode carries a hardware name. Only then does the renderer's
// name decide: software renderers or no context give CPU raster, and "virgl (Mesa Intel(R) UHD
// Graphics 620)" counts as hardware.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooseRendering,
    ::testing::Values(
        RenderCase{"UserSetWebKit",
                   {{"WEBKIT_DISABLE_COMPOSITING_MODE", "1"}},
                   false,
                   kLlvmpipe,
                   Rendering::kAsUserSet,
                   false},
        RenderCase{
            "UserSetGsk", {{"GSK_RENDERER", "cairo"}}, true, kIntel, Rendering::kAsUserSet, false},
        RenderCase{"UserSetCpuOffOnGpu",
                   {{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "0"}},
                   true,
                   kIntel,
                   Rendering::kAsUserSet,
                   false},
        RenderCase{"EmptyVariableIsUnset",
                   {{"GSK_RENDERER", ""}},
                   false,
                   std::nullopt,
                   Rendering::kCpuRaster,
                   false},
        RenderCase{"OtherVariablesIgnored",
                   {{"GDK_BACKEND", "x11"}},
                   true,
                   kIntel,
                   Rendering::kDefaults,
                   true},
        RenderCase{"NoRenderNode", {}, false, kIntel, Rendering::kCpuRaster, false},
        RenderCase{"Llvmpipe", {}, true, kLlvmpipe, Rendering::kCpuRaster, true},
        RenderCase{"Softpipe", {}, true, "softpipe", Rendering::kCpuRaster, true},
        RenderCase{"OldSwrast", {}, true, "Software Rasterizer", Rendering::kCpuRaster, true},
        RenderCase{"HardwareGl", {}, true, kIntel, Rendering::kDefaults, true},
        RenderCase{"VirtualGpuOnHostGl",
                   {},
                   true,
                   "virgl (Mesa Intel(R) UHD Graphics 620)",
                   Rendering::kDefaults,
                   true},
        RenderCase{"NoGl", {}, true, std::nullopt, Rendering::kCpuRaster, true}),
    [](const auto& info) { return info.param.name; });

TEST(RenderingEnvironment, OnlyCpuRasterDropsOverlayScrollbars) {
  EXPECT_FALSE(overlay_scrollbars(Rendering::kCpuRaster));
  EXPECT_TRUE(overlay_scrollbars(Rendering::kDefaults));
  EXPECT_TRUE(overlay_scrollbars(Rendering::kAsUserSet));
}

TEST(RenderingEnvironment, OnlyCpuRasterSetsVariables) {
  using Vars = std::vector<std::pair<std::string, std::string>>;
  // Vectors compare element by element, so the order of the variables is fixed too, and an empty
  // expectation rules out any extra variable. The cairo renderer has GTK draw its own widgets on
  // the CPU as well.
  EXPECT_EQ(rendering_environment(Rendering::kCpuRaster),
            (Vars{{"WEBKIT_SKIA_ENABLE_CPU_RENDERING", "1"}, {"GSK_RENDERER", "cairo"}}));
  EXPECT_EQ(rendering_environment(Rendering::kDefaults), Vars{});
  EXPECT_EQ(rendering_environment(Rendering::kAsUserSet), Vars{});
}

TEST(RenderingEnvironment, OnlyCpuRasterTellsGdkToTakeEgl) {
  using Vars = std::vector<std::pair<std::string, std::string>>;
  // GDK reads this when it opens the display, which is why it is tested apart from the variables
  // above.
  EXPECT_EQ(display_environment(Rendering::kCpuRaster), (Vars{{"GDK_DEBUG", "gl-egl"}}));
  EXPECT_EQ(display_environment(Rendering::kDefaults), Vars{});
  EXPECT_EQ(display_environment(Rendering::kAsUserSet), Vars{});
}

TEST(RenderingEnvironment, OnlyCpuRasterLimitsTheWebProcessArenas) {
  using Vars = std::vector<std::pair<std::string, std::string>>;
  // glibc otherwise lets the number of malloc arenas grow with threads and cores; with 2, threads
  // share arenas and less memory is held.
  EXPECT_EQ(allocator_environment(Rendering::kCpuRaster), (Vars{{"MALLOC_ARENA_MAX", "2"}}));
  EXPECT_EQ(allocator_environment(Rendering::kDefaults), Vars{});
  EXPECT_EQ(allocator_environment(Rendering::kAsUserSet), Vars{});
}

TEST(RenderingFeatures, OnlyCpuRasterCompositesTheDamageAlone) {
  using Features = std::vector<std::string>;
  EXPECT_EQ(rendering_features(Rendering::kCpuRaster),
            Features{"UseDamagingInformationForCompositing"});
  EXPECT_EQ(rendering_features(Rendering::kDefaults), Features{});
  EXPECT_EQ(rendering_features(Rendering::kAsUserSet), Features{});
}

}  // namespace
}  // namespace larkpage
