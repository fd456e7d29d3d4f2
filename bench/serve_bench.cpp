// Serving the main script from the asset table: decompress and answer, per request.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "assets.h"

// Times AssetServer::serve in process, with no web view, on the one script whose name is looked up
// in the table first. It prints the median time and the body size.
int main() {
  const larkpage::AssetTable& table = larkpage::embedded_assets();
  const larkpage::AssetServer server(table, "ipc://localhost", "larkpage://localhost");
  std::string main_script;
  // The name's middle part is not fixed, so only prefix and suffix are matched; with several
  // matches the last wins.
  for (const auto& asset : table.assets) {
    const std::string_view key = asset.key;
    if (key.starts_with("/assets/index-") && key.ends_with(".js")) main_script = key;
  }
  if (main_script.empty()) {
    std::fprintf(stderr, "no main script in the table\n");
    return 1;
  }
  const std::string url = "larkpage://localhost" + main_script;
  std::vector<double> ms;
  size_t bytes = 0;
  for (int i = 0; i < 60; ++i) {
    const auto t0 = std::chrono::steady_clock::now();
    const larkpage::HttpResponse r = server.serve(url);
    const auto t1 = std::chrono::steady_clock::now();
    bytes = r.body.size();
    // The first 10 of 60 rounds are warm-up, leaving 50 times; the median printed is index 25
    // after sorting.
    if (i >= 10) ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  std::sort(ms.begin(), ms.end());
  std::printf("serve_main_script_ms %.3f %zu\n", ms[ms.size() / 2], bytes);
  return 0;
}
