// Fuzzes the bridge's request handling as the page reaches it: method, headers, the
// percent-encoded command, the write's path and options headers, JSON arguments and raw bodies,
// over HTTP and the message channel, against a real data folder in a temporary folder.
#include <fuzzer/FuzzedDataProvider.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>

#include "bridge.h"
#include "invoke_key.h"

namespace {

namespace fs = std::filesystem;

class NoDialog final : public larkpage::Platform {
 public:
  void show_save_dialog(larkpage::SaveDialogRequest, larkpage::SaveDialogAnswer answer) override {
    answer(std::nullopt);
  }
};

struct World {
  World() {
    std::string pattern = (fs::temp_directory_path() / "larkpage-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    root = pattern;
    fs::create_directories(root / "data/projects/main/docs");
    // Relative paths without a base are taken from the working folder: keep it in the sandbox.
    if (chdir(root.c_str()) != 0) abort();
    bridge = std::make_unique<larkpage::Bridge>(
        larkpage::BridgeConfig{key, "larkpage://localhost", root / "data"}, platform);
  }
  ~World() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
  std::string key = larkpage::make_invoke_key().value();
  NoDialog platform;
  std::unique_ptr<larkpage::Bridge> bridge;
};

constexpr const char* kCommands[] = {
    "plugin:fs|exists", "plugin:fs|mkdir",  "plugin:fs|read_text_file", "plugin:fs|write_text_file",
    "plugin:fs|rename", "plugin:fs|remove", "plugin:dialog|save",       "plugin:dialog|open"};

// A path, mostly one the store would send (so that commands reach the disk), else anything.
std::string some_path(FuzzedDataProvider& in) {
  static constexpr const char* kPaths[] = {"projects/main/project.json", "projects/main/docs",
                                           "projects/main/docs/a.json.tmp", "", "."};
  if (in.ConsumeBool()) return kPaths[in.ConsumeIntegralInRange<int>(0, 4)];
  return in.ConsumeRandomLengthString(64);
}

// Named arguments as the typed wrappers send them, with fuzzed values.
std::string some_arguments(FuzzedDataProvider& in) {
  nlohmann::json options = nlohmann::json::object();
  const int base = in.ConsumeBool() ? 14 : in.ConsumeIntegral<int>();
  for (const char* name : {"baseDir", "oldPathBaseDir", "newPathBaseDir"}) {
    if (in.ConsumeBool()) options[name] = base;
  }
  if (in.ConsumeBool()) options["recursive"] = in.ConsumeBool();
  nlohmann::json args = nlohmann::json::object();
  for (const char* name : {"path", "oldPath", "newPath"}) {
    if (in.ConsumeBool()) args[name] = some_path(in);
  }
  args["options"] = options;
  return args.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (const unsigned char c : text) {
    if (std::isalnum(c) != 0 || c == '-' || c == '_' || c == '.') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  FuzzedDataProvider in(data, size);
  const larkpage::Caller caller{"larkpage://localhost", "main"};
  int answers = 0;

  if (in.ConsumeBool()) {
    // The message channel: the whole text is the page's.
    world.bridge->handle_message(in.ConsumeRemainingBytesAsString(), caller,
                                 [&](std::string) { ++answers; });
    return 0;
  }
  larkpage::HttpRequest request;
  request.method = in.ConsumeBool() ? "POST" : in.ConsumeRandomLengthString(8);
  // Mostly a known command, encoded as the page does; else raw text for the decoder.
  const std::string command = in.ConsumeBool()
                                  ? encode(kCommands[in.ConsumeIntegralInRange<int>(0, 7)])
                                  : in.ConsumeRandomLengthString(64);
  request.url = "ipc://localhost/" + command;
  request.headers.emplace_back("Content-Type",
                               in.ConsumeBool() ? "application/json" : "application/octet-stream");
  request.headers.emplace_back("Larkpage-Callback", in.ConsumeRandomLengthString(12));
  request.headers.emplace_back("Larkpage-Error", in.ConsumeRandomLengthString(12));
  if (in.ConsumeBool()) {
    request.headers.emplace_back(larkpage::kInvokeKeyHeader,
                                 in.ConsumeBool() ? world.key : in.ConsumeRandomLengthString(48));
  }
  if (in.ConsumeBool()) request.headers.emplace_back("path", encode(some_path(in)));
  if (in.ConsumeBool()) {
    request.headers.emplace_back(
        "options", in.ConsumeBool() ? R"({"baseDir":14})" : in.ConsumeRandomLengthString(64));
  }
  const int extra = in.ConsumeIntegralInRange<int>(0, 2);
  for (int i = 0; i < extra; ++i) {
    std::string name = in.ConsumeRandomLengthString(16);
    request.headers.emplace_back(std::move(name), in.ConsumeRandomLengthString(128));
  }
  request.body = in.ConsumeBool() ? some_arguments(in) : in.ConsumeRemainingBytesAsString();
  world.bridge->handle_http(request, caller, [&](larkpage::HttpResponse) { ++answers; });
  // Every request is answered exactly once (the dialog answers at once here).
  if (answers != 1) abort();
  return 0;
}
