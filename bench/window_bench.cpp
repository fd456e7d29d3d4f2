// The real program with a script placed in its page. Prints the process start time (ms since the
// epoch) so the page's own timings can be set against it, and the time of each key press and
// wheel step as the X server stamped it; with --ticks also the times at which the host's main loop
// turned (every 10 ms when it is free), which show how long it was busy; with
// LARKPAGE_BENCH_PAINTS set, the end of each of the window's paints: when a frame of the page
// reached the screen, which the page's own marks cannot tell.
#include <glib.h>
#include <gtk/gtk.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "app.h"

namespace {

// Process start as wall-clock ms: /proc/self/stat's start time is in ticks since boot.
double process_start_epoch_ms() {
  std::ifstream stat("/proc/self/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  std::istringstream rest(text.substr(text.rfind(')') + 2));
  std::string field;
  for (int i = 3; i <= 22; ++i) rest >> field;  // field 22: starttime
  const double start_s = std::stod(field) / static_cast<double>(sysconf(_SC_CLK_TCK));
  timespec boot{}, real{};
  clock_gettime(CLOCK_BOOTTIME, &boot);
  clock_gettime(CLOCK_REALTIME, &real);
  const double now_boot = boot.tv_sec + boot.tv_nsec / 1e9;
  const double now_real = real.tv_sec + real.tv_nsec / 1e9;
  return (now_real - (now_boot - start_s)) * 1000.0;
}

double now_epoch_ms() {
  timespec real{};
  clock_gettime(CLOCK_REALTIME, &real);
  return real.tv_sec * 1000.0 + real.tv_nsec / 1e6;
}

// The page's keydown and wheel timeStamps come from the X server's time stamp, but WebKit's
// conversions leave them off by 0 to 20 ms or more, fixed for the life of the web process, so keys
// and wheel steps are timed from here instead. The X server stamps events with CLOCK_MONOTONIC in
// ms; printed as wall-clock ms like the page's own times. An event the page leaves unhandled comes
// back to the window with the same time, and is printed once.
void print_time(GtkEventController* controller, const char* name) {
  auto* last = static_cast<guint32*>(g_object_get_data(G_OBJECT(controller), "last"));
  const guint32 at = gtk_event_controller_get_current_event_time(controller);
  if (at == *last) return;
  *last = at;
  timespec mono{};
  clock_gettime(CLOCK_MONOTONIC, &mono);
  const double now_mono_ms = mono.tv_sec * 1000.0 + mono.tv_nsec / 1e6;
  std::printf("%s %.3f\n", name, now_epoch_ms() - (now_mono_ms - at));
  std::fflush(stdout);
}

void print_event_times(GtkWidget* window) {
  GtkEventController* keys = gtk_event_controller_key_new();
  GtkEventController* wheel = gtk_event_controller_scroll_new(GTK_EVENT_CONTROLLER_SCROLL_VERTICAL);
  for (GtkEventController* c : {keys, wheel}) {
    g_object_set_data_full(G_OBJECT(c), "last", g_new0(guint32, 1), g_free);
    gtk_event_controller_set_propagation_phase(c, GTK_PHASE_CAPTURE);
    gtk_widget_add_controller(window, c);
  }
  g_signal_connect(
      keys, "key-pressed",
      G_CALLBACK(+[](GtkEventController* c, guint, guint, GdkModifierType, gpointer) -> gboolean {
        print_time(c, "keydown_epoch_ms");
        return FALSE;
      }),
      nullptr);
  g_signal_connect(wheel, "scroll",
                   G_CALLBACK(+[](GtkEventController* c, double, double, gpointer) -> gboolean {
                     print_time(c, "wheel_epoch_ms");
                     return FALSE;
                   }),
                   nullptr);
}

void print_paints(GtkWidget* window) {
  auto watch = +[](GtkWidget* w, gpointer) {
    g_signal_connect(gtk_widget_get_frame_clock(w), "after-paint",
                     G_CALLBACK(+[](GdkFrameClock*, gpointer) {
                       std::printf("paint_epoch_ms %.1f\n", now_epoch_ms());
                       std::fflush(stdout);
                     }),
                     nullptr);
  };
  if (gtk_widget_get_realized(window)) {
    watch(window, nullptr);
  } else {
    g_signal_connect(window, "realize", G_CALLBACK(watch), nullptr);
  }
}

}  // namespace

int main(int argc, char** argv) {
  const bool ticks = argc == 3 && std::string(argv[2]) == "--ticks";
  if (argc != 2 && !ticks) {
    std::fprintf(stderr, "usage: window_bench SCRIPT [--ticks]\n");
    return 2;
  }
  std::printf("process_start_epoch_ms %.1f\n", process_start_epoch_ms());
  std::fflush(stdout);
  std::ifstream in(argv[1]);
  larkpage::gtk::AppOptions options;
  options.assets = &larkpage::embedded_assets();
  options.extra_script.assign(std::istreambuf_iterator<char>(in), {});
  // Another of the program's files in place of its page, for the engine's own floor.
  if (const char* page = g_getenv("LARKPAGE_BENCH_PAGE")) options.page = page;
  if (ticks) {
    g_timeout_add(
        10,
        +[](gpointer) -> gboolean {
          std::printf("tick %.1f\n", now_epoch_ms());
          return G_SOURCE_CONTINUE;
        },
        nullptr);
  }
  // The program's one window, as soon as it exists.
  g_timeout_add(
      10,
      +[](gpointer) -> gboolean {
        GListModel* windows = gtk_window_get_toplevels();
        if (g_list_model_get_n_items(windows) == 0) return G_SOURCE_CONTINUE;
        auto* window = static_cast<GtkWidget*>(g_list_model_get_item(windows, 0));
        print_event_times(window);
        if (g_getenv("LARKPAGE_BENCH_PAINTS") != nullptr) print_paints(window);
        g_object_unref(window);
        return G_SOURCE_REMOVE;
      },
      nullptr);
  const int status = larkpage::gtk::run_app(options);
  std::fflush(stdout);
  return status;
}
