// The real program with a script placed in its page. Prints the process start time (ms since the
// epoch) so the page's own timings can be set against it; with --ticks also the times at which
// the host's main loop turned (every 10 ms when it is free), which show how long it was busy.
#include <glib.h>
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
  if (ticks) {
    g_timeout_add(
        10,
        +[](gpointer) -> gboolean {
          std::printf("tick %.1f\n", now_epoch_ms());
          return G_SOURCE_CONTINUE;
        },
        nullptr);
  }
  const int status = larkpage::gtk::run_app(options);
  std::fflush(stdout);
  return status;
}
