// A small save as the store makes it (write a temporary file, rename it over the file) through
// the core's file service, durable; and the same bytes by plain calls without syncing, to show
// what durability costs. Prints p50 and p99 in ms of each.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bridge.h"
#include "invoke_key.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Drives a Bridge in process with hand-built HTTP requests, without a window or web view. Each
// request carries the key the bridge was configured with, and a callback checks the answer. The
// bridge loop and the plain loop each run 420 rounds in one fresh folder, drop the first 20 as
// warm-up and hand 400 times to the percentile helper.
class NoDialog final : public larkpage::Platform {
 public:
  // Answers at once with no path, as a cancelled dialog does, so no call can wait on a user.
  void show_save_dialog(larkpage::SaveDialogRequest, larkpage::SaveDialogAnswer answer) override {
    answer(std::nullopt);
  }
};

struct Figures {
  double p50;
  double p99;
};

// Takes a copy, so sorting leaves the caller's order alone. The list must not be empty. With 400
// times it picks indexes 200 and 396, so three slower rounds lie above p99.
Figures figures(std::vector<double> ms) {
  std::sort(ms.begin(), ms.end());
  return {ms[ms.size() / 2], ms[ms.size() * 99 / 100]};
}

larkpage::HttpRequest request(std::string command, std::string body, const std::string& key) {
  larkpage::HttpRequest r{"POST", "ipc://localhost/" + command, {}, std::move(body)};
  // Content-Type must stay first: the write request replaces it by index.
  r.headers = {{"Content-Type", "application/json"},
               {"Larkpage-Callback", "1"},
               {"Larkpage-Error", "2"},
               {std::string(larkpage::kInvokeKeyHeader), key}};
  return r;
}

}  // namespace

int main(int argc, char** argv) {
  // The folder to write in: the given one (on the disk the program's data lives on), else a temp.
  std::string pattern =
      (argc > 1 ? fs::path(argv[1]) : fs::temp_directory_path()) / "larkpage-write-bench-XXXXXX";
  // mkdtemp fills in the X's in place, so the root path is taken from the pattern only afterwards.
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path root = pattern;
  const std::string key = larkpage::make_invoke_key().value();
  NoDialog platform;
  larkpage::Bridge bridge(larkpage::BridgeConfig{key, "larkpage://localhost", root}, platform);
  const larkpage::Caller caller{"larkpage://localhost", "main"};
  const std::string text = R"({"html":"<p>Hello there and goodbye</p>"})";

  constexpr int kRuns = 400;
  std::vector<double> durable;
  for (int i = 0; i < kRuns + 20; ++i) {
    const auto t0 = Clock::now();
    larkpage::HttpRequest write = request("plugin%3Afs%7Cwrite_text_file", text, key);
    // The body is the file's text itself, not JSON arguments, so the path and options travel as
    // headers.
    write.headers[0].second = "application/octet-stream";
    write.headers.emplace_back("path", "doc.json.tmp");
    write.headers.emplace_back("options", R"({"baseDir":14})");
    bool ok = true;
    // A body of "null" counts as success; anything else clears the flag for the round.
    bridge.handle_http(write, caller,
                       [&](const larkpage::HttpResponse& r) { ok &= r.body == "null"; });
    bridge.handle_http(
        request(
            "plugin%3Afs%7Crename",
            R"({"oldPath":"doc.json.tmp","newPath":"doc.json","options":{"oldPathBaseDir":14,"newPathBaseDir":14}})",
            key),
        caller, [&](const larkpage::HttpResponse& r) { ok &= r.body == "null"; });
    const auto t1 = Clock::now();
    if (!ok) {
      std::fprintf(stderr, "a write failed\n");
      return 1;
    }
    if (i >= 20) durable.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }

  std::vector<double> plain;
  const std::string tmp = (root / "plain.json.tmp").string();
  const std::string file = (root / "plain.json").string();
  for (int i = 0; i < kRuns + 20; ++i) {
    const auto t0 = Clock::now();
    const int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    // The chain stops at the first failure, and a short write counts as one. The file is closed
    // before it is renamed.
    if (fd < 0 || ::write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()) ||
        ::close(fd) != 0 || ::rename(tmp.c_str(), file.c_str()) != 0) {
      return 1;
    }
    const auto t1 = Clock::now();
    if (i >= 20) plain.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
  }
  // With an error code a failed removal does not throw, and the figures still print.
  std::error_code ec;
  fs::remove_all(root, ec);

  const Figures d = figures(durable);
  const Figures p = figures(plain);
  std::printf("%.3f %.3f %.3f %.3f\n", d.p50, d.p99, p.p50, p.p99);
  return 0;
}
