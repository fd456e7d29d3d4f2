// The probes behind the renderer choice, the library preloaded, and the spell checker's languages.
#include "webview_setup.h"

#include <cairo-xlib.h>
#include <epoxy/gl.h>
#include <gdk/x11/gdkx.h>
#include <gtk/gtk.h>
#include <link.h>
#include <malloc.h>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "gobject.h"
#include "loader.h"
#include "rendering.h"
#include "spelling.h"

namespace larkpage::gtk {
namespace {

bool has_render_node() {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", error)) {
    if (entry.path().filename().string().rfind("renderD", 0) == 0) return true;
  }
  return false;
}

// GL_RENDERER of a context on the display GTK draws on; none when GDK can make no GL context.
std::optional<std::string> gl_renderer() {
  GdkDisplay* display = gdk_display_get_default();
  if (display == nullptr) return std::nullopt;
  auto context = adopt(gdk_display_create_gl_context(display, nullptr));
  if (!context || !gdk_gl_context_realize(context.get(), nullptr)) return std::nullopt;
  gdk_gl_context_make_current(context.get());
  const auto* name = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
  std::optional<std::string> out;
  if (name != nullptr) out = name;
  gdk_gl_context_clear_current();
  return out;
}

void enable_spell_checking(WebKitWebContext* context) {
  std::vector<std::string> names;
  for (const char* const* n = g_get_language_names(); *n != nullptr; ++n) names.emplace_back(*n);
  std::vector<std::string> languages = spelling_languages(names);
  std::vector<const char*> list;
  for (const auto& l : languages) list.push_back(l.c_str());
  list.push_back(nullptr);
  webkit_web_context_set_spell_checking_languages(context, list.data());
  // WebKit keeps only the languages it found a dictionary for.
  const char* const* loaded = webkit_web_context_get_spell_checking_languages(context);
  if (loaded == nullptr || *loaded == nullptr) {
    const std::string fallback(kFallbackSpellingLanguage);
    const char* only[] = {fallback.c_str(), nullptr};
    webkit_web_context_set_spell_checking_languages(context, only);
  }
  webkit_web_context_set_spell_checking_enabled(context, TRUE);
}

// NOTE: glibc gives a block above its mmap threshold a mapping of its own and trims the heap's top
// once more than its trim threshold lies free (both start near 128 KiB), so a block the size of a
// frame went back to the system as soon as it was freed. 32 MiB is the largest threshold glibc
// takes; blocks above it still come and go as before.
constexpr int kFrameMemoryBytes = 32 << 20;
// Longer than the caret's blink (a frame every 0.55 s) and than the quiet second that ends the
// start: given back after half a second, the memory went back between two blinks and was faulted
// in again at the next, 50 ms of the host's CPU per second while the caret blinked (14 ms kept;
// host PSS 105 MB against 103), and the trim's 4–6 ms fell in the start's quiet second, the later
// start ready 979 ms against 1,122 (second slot, load 0.08 per core).
constexpr gint64 kFrameMemoryKeptUs = 1'500'000;

// cairo hands each frame to the X server in a shared-memory image from a pool of segments, and
// drops a pool when its last image goes: so each frame made a segment (eight times its size),
// faulted in and zeroed the pages it drew, and unmapped it again. An image held while frames come
// keeps a pool, sized for a frame as large as the screen, from one frame to the next; let go with
// the rest of the frame memory, the pool's pages go back too (idle memory unchanged). The host's
// CPU per key typing in the 23,000-word scene: 13–15 ms against 19–21; keydown to the end of the
// next frame p95 / p99 28 / 40 ms against 32 / 41 (load 0.15 per core) and 35 / 44 against 48 / 59
// (load 0.4); a wheel step p95 29 against 37 ms, the host's CPU per step 26 against 39.
cairo_surface_t* held_frame_image = nullptr;

void hold_frame_pool() {
  if (held_frame_image != nullptr) return;
  static Display* const x = [] {
    GdkDisplay* display = gdk_display_get_default();
    return GDK_IS_X11_DISPLAY(display) ? gdk_x11_display_get_xdisplay(display) : nullptr;
  }();
  if (x == nullptr) return;
  Screen* screen = DefaultScreenOfDisplay(x);
  cairo_surface_t* root =
      cairo_xlib_surface_create(x, RootWindowOfScreen(screen), DefaultVisualOfScreen(screen), 1, 1);
  // Never drawn into, so it takes no memory of its own.
  held_frame_image = cairo_surface_create_similar_image(
      root, CAIRO_FORMAT_ARGB32, WidthOfScreen(screen), HeightOfScreen(screen));
  cairo_surface_destroy(root);
}

void release_frame_pool() {
  if (held_frame_image == nullptr) return;
  cairo_surface_destroy(held_frame_image);
  held_frame_image = nullptr;
}

// One source for the program's life, re-armed by each frame (no source made and dropped per frame):
// it runs once its ready time has passed, then waits for the next frame to arm it again.
GSource* trim_when_idle() {
  static GSourceFuncs funcs = {nullptr,
                               nullptr,
                               [](GSource* source, GSourceFunc, gpointer) -> gboolean {
                                 g_source_set_ready_time(source, -1);
                                 release_frame_pool();
                                 malloc_trim(0);
                                 return G_SOURCE_CONTINUE;
                               },
                               nullptr,
                               nullptr,
                               nullptr};
  static GSource* const source = [] {
    GSource* s = g_source_new(&funcs, sizeof(GSource));
    g_source_set_priority(s, G_PRIORITY_LOW);
    g_source_attach(s, nullptr);
    return s;
  }();
  return source;
}

void frame_drawn(GdkFrameClock*, gpointer source) {
  hold_frame_pool();
  g_source_set_ready_time(static_cast<GSource*>(source),
                          g_get_monotonic_time() + kFrameMemoryKeptUs);
}

void watch_frames(GtkWidget* window, gpointer source) {
  g_signal_connect(gtk_widget_get_frame_clock(window), "after-paint", G_CALLBACK(frame_drawn),
                   source);
}

GraphicsProbe this_machine() {
  return {[](const char* name) -> std::optional<std::string> {
            const char* value = g_getenv(name);
            return value ? std::optional<std::string>(value) : std::nullopt;
          },
          has_render_node, gl_renderer};
}

using Variables = std::vector<std::pair<std::string, std::string>>;

// overwrite: whether a value the user set gives way to ours.
void set_variables(const Variables& variables, bool overwrite) {
  for (const auto& [name, value] : variables) g_setenv(name.c_str(), value.c_str(), overwrite);
}

}  // namespace

void preload_for_web_processes() {
  std::vector<std::string> loaded;
  dl_iterate_phdr(
      [](dl_phdr_info* info, size_t, void* out) {
        static_cast<std::vector<std::string>*>(out)->emplace_back(info->dlpi_name);
        return 0;
      },
      &loaded);
  set_variables(loader_environment(loaded), false);
}

void keep_frame_memory(GtkWindow* window) {
  mallopt(M_MMAP_THRESHOLD, kFrameMemoryBytes);
  mallopt(M_TRIM_THRESHOLD, kFrameMemoryBytes);
  g_signal_connect(window, "realize", G_CALLBACK(watch_frames), trim_when_idle());
}

void prepare_display() {
  const std::optional<Rendering> choice = choose_rendering_without_gl(this_machine());
  if (choice) set_variables(display_environment(*choice), false);
}

Rendering choose_rendering() {
  const Rendering choice = choose_rendering(this_machine());
  set_variables(rendering_environment(choice), true);
  // The host's own allocator read its settings at start: these reach the web processes only.
  set_variables(allocator_environment(choice), false);
  set_variables(collector_environment(), false);
  // The caret's blink is left as the user set it. WebKit takes gtk-cursor-blink but not GTK's
  // timeout, so the caret blinks for as long as an editor has the focus (host and web process
  // 24–30 ms of CPU a second on software GL, none with blinking off from the start); but turned
  // off while the page runs, WebKit's caret animator re-arms a timer of no delay at every frame,
  // 34 ms of the web process's CPU a second with the caret still.
  //
  // WebKit follows GTK's setting, read when its web process starts.
  if (!overlay_scrollbars(choice)) {
    g_object_set(gtk_settings_get_default(), "gtk-overlay-scrolling", FALSE, nullptr);
  }
  return choice;
}

void apply_rendering_features(WebKitSettings* settings, Rendering choice) {
  const std::vector<std::string> wanted = rendering_features(choice);
  if (wanted.empty()) return;
  const Boxed<WebKitFeatureList, webkit_feature_list_unref> all(webkit_settings_get_all_features());
  for (gsize i = 0; i < webkit_feature_list_get_length(all.get()); ++i) {
    WebKitFeature* feature = webkit_feature_list_get(all.get(), i);
    const char* id = webkit_feature_get_identifier(feature);
    if (std::find(wanted.begin(), wanted.end(), id) != wanted.end()) {
      webkit_settings_set_feature_enabled(settings, feature, TRUE);
    }
  }
}

void enable_spell_checking_when_idle(WebKitWebContext* context) {
  g_idle_add_full(
      G_PRIORITY_LOW,
      [](gpointer data) {
        enable_spell_checking(static_cast<WebKitWebContext*>(data));
        return G_SOURCE_REMOVE;
      },
      g_object_ref(context), g_object_unref);
}

}  // namespace larkpage::gtk
