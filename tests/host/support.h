// Helpers of the host-core tests: temporary folders, asset tables, a fake platform and requests.
#pragma once

#include <brotli/encode.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "assets.h"
#include "bridge.h"
#include "bridge_script.h"
#include "identity.h"
#include "invoke_key.h"
#include "os.h"

namespace larkpage::testing {

namespace fs = std::filesystem;
using nlohmann::json;

// A fresh folder below the system's temporary folder, removed with everything in it.
class TempFolder {
 public:
  // mkdtemp replaces the X's in place, so the pattern has to be a writable string. The path is
  // made canonical so that it still compares equal to paths whose symbolic links have been
  // resolved.
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "larkpage-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
    root_ = fs::canonical(pattern);
  }
  ~TempFolder() {
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the whole test run.
    std::error_code ec;
    fs::remove_all(root_, ec);
  }
  // A copy would remove the folder while the other object still uses it.
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  [[nodiscard]] const fs::path& root() const { return root_; }

 private:
  fs::path root_;
};

// A file that cannot be opened reads as "", just like an empty one, so a test that cares about the
// difference has to check existence itself.
inline std::string read_all(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// Missing parent folders are made and old contents replaced. The stream closes on return, so the
// bytes can be read back straight away.
inline void write_all(const fs::path& path, std::string_view bytes) {
  fs::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << bytes;
}

inline std::vector<std::uint8_t> brotli(std::string_view bytes) {
  std::vector<std::uint8_t> out(BrotliEncoderMaxCompressedSize(bytes.size()) + 16);
  // Goes in as the buffer's capacity and comes back as the compressed length, to which the buffer
  // is then cut.
  std::size_t size = out.size();
  // A middling quality keeps the tests fast; the decoder does not care.
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(),
                             reinterpret_cast<const std::uint8_t*>(bytes.data()), &size,
                             out.data())) {
    throw std::runtime_error("brotli compression failed");
  }
  out.resize(size);
  return out;
}

// An asset table built from (key, contents) pairs; it owns everything the table points to.
class TableBuilder {
 public:
  TableBuilder& add(std::string key, std::string_view contents) {
    return add_compressed(std::move(key), brotli(contents));
  }
  // Takes the bytes as they are, so a test can also store data that is not valid brotli. Keys and
  // blobs are paired by index and have to grow together.
  TableBuilder& add_compressed(std::string key, std::vector<std::uint8_t> compressed) {
    keys_.push_back(std::move(key));
    blobs_.push_back(std::move(compressed));
    return *this;
  }
  TableBuilder& hash(std::string source) {
    hash_texts_.push_back(std::move(source));
    return *this;
  }
  TableBuilder& bridge_template(std::string text) {
    template_ = std::move(text);
    return *this;
  }
  // Rebuilds the views from the owned strings on each call, so call it again after adding
  // anything. The result refers to this builder, which must outlive every use of the table.
  const AssetTable& table() {
    assets_.clear();
    for (std::size_t i = 0; i < keys_.size(); ++i) assets_.push_back({keys_[i], blobs_[i]});
    hashes_.assign(hash_texts_.begin(), hash_texts_.end());
    table_ = AssetTable{assets_, hashes_, template_};
    return table_;
  }

 private:
  // Deques, because push_back leaves existing elements where they are. A growing vector would move
  // its strings, and views into short ones stored inline would dangle.
  std::deque<std::string> keys_;
  std::deque<std::vector<std::uint8_t>> blobs_;
  std::deque<std::string> hash_texts_;
  std::vector<Asset> assets_;
  std::vector<std::string_view> hashes_;
  std::string template_;
  AssetTable table_;
};

inline std::optional<std::string> header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    // Sizes are compared first because std::equal reads as many characters from name as key has.
    // The first matching header wins.
    if (key.size() == name.size() &&
        std::equal(key.begin(), key.end(), name.begin(),
                   [](char a, char b) { return std::tolower(a) == std::tolower(b); })) {
      return value;
    }
  }
  return std::nullopt;
}

// The save dialog, answered by the test when it chooses.
class FakePlatform final : public Platform {
 public:
  // Only records the request and keeps the callback, so the dialog stays open until the test calls
  // answer().
  void show_save_dialog(SaveDialogRequest request, SaveDialogAnswer answer) override {
    requests.push_back(std::move(request));
    pending.push_back(std::move(answer));
  }
  void answer(std::optional<fs::path> chosen) {
    // A failed ASSERT leaves only this helper; the calling test is marked as failed but runs on.
    ASSERT_FALSE(pending.empty()) << "no dialog is open";
    SaveDialogAnswer next = std::move(pending.front());
    // Removed before the call, so a callback that opens another dialog finds the queue already up
    // to date. The oldest dialog is answered first.
    pending.pop_front();
    next(std::move(chosen));
  }

  std::vector<SaveDialogRequest> requests;
  std::deque<SaveDialogAnswer> pending;
};

inline std::string percent_encode(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  // Unsigned, so that bytes above 127 are valid for isalnum and c >> 4 stays within 0 to 15. For
  // example, "fs|exists" becomes "fs%7Cexists", and a slash becomes %2F.
  for (const unsigned char c : text) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out.push_back(static_cast<char>(c));
    } else {
      out += '%';
      out += kHex[c >> 4];
      out += kHex[c & 15];
    }
  }
  return out;
}

inline constexpr std::string_view kAppOrigin = "larkpage://localhost";
inline constexpr std::string_view kEndpoint = "ipc://localhost/";

// What the page gets back from one POST.
struct Answer {
  // Tells a request still waiting for its reply from one answered with an empty body.
  bool answered = false;
  HttpResponse response;

  [[nodiscard]] std::string status() const {
    return header(response.headers, kStatusHeader).value_or("");
  }
  [[nodiscard]] std::string type() const {
    return header(response.headers, "Content-Type").value_or("");
  }
  [[nodiscard]] const std::string& body() const { return response.body; }
  // Throws if the body is not JSON, which fails the test.
  [[nodiscard]] json value() const { return json::parse(response.body); }
};

// A bridge over a fresh application-data folder `<temp>/data`, with requests as the page sends
// them.
class BridgeTest : public ::testing::Test {
 protected:
  // The second folder is a sibling of the data folder, so a path to it leaves the application
  // data. This body runs after bridge_ has been built, so the Bridge constructor sees a data_ that
  // does not exist yet.
  BridgeTest() : data_(temp_.root() / "data"), outside_(temp_.root() / "outside") {
    fs::create_directories(data_);
    fs::create_directories(outside_);
  }

  static Caller app_caller() { return {std::string(kAppOrigin), std::string(kWindowLabel)}; }

  Answer send(HttpRequest request, const Caller& caller = app_caller()) {
    // Shared with the callback, since a reply that waits for the dialog arrives after this
    // function has returned. The returned Answer is a copy taken now; a late reply shows only in
    // last_answer().
    auto answer = std::make_shared<Answer>();
    bridge_.handle_http(request, caller, [answer](HttpResponse response) {
      EXPECT_FALSE(answer->answered) << "answered twice";
      answer->answered = true;
      answer->response = std::move(response);
    });
    last_answer_ = answer;
    return *answer;
  }

  static HttpRequest post(std::string_view command, std::string body, std::string_view key,
                          std::string_view type = "application/json") {
    HttpRequest request{"POST", std::string(kEndpoint) + percent_encode(command), {}, {}};
    request.headers = {
        {"Content-Type", std::string(type)}, {"Larkpage-Callback", "1"}, {"Larkpage-Error", "2"}};
    // An empty key leaves the header out altogether, which lets a test send a request without one.
    if (!key.empty()) request.headers.emplace_back(kInvokeKeyHeader, key);
    request.body = std::move(body);
    return request;
  }

  // A request with JSON arguments, as the typed wrappers send it.
  Answer invoke(std::string_view command, const json& args, const Caller& caller = app_caller()) {
    return send(post(command, args.dump(), key_), caller);
  }

  // A text write: raw bytes with the path and options in headers.
  Answer write(std::string_view path, std::string_view bytes,
               const json& options = {{"baseDir", 14}}) {
    HttpRequest request =
        post("plugin:fs|write_text_file", std::string(bytes), key_, "application/octet-stream");
    // The body is taken up by the raw text, so the arguments travel as headers. The path is
    // percent-encoded to keep special and non-ASCII characters out of the header value.
    request.headers.emplace_back("path", percent_encode(path));
    request.headers.emplace_back("options", options.dump());
    return send(std::move(request));
  }

  Answer read(std::string_view path) {
    return invoke("plugin:fs|read_text_file", {{"path", path}, {"options", {{"baseDir", 14}}}});
  }

  Answer exists(std::string_view path, const json& options = {{"baseDir", 14}}) {
    return invoke("plugin:fs|exists", {{"path", path}, {"options", options}});
  }

  // The answer of the last request, which may arrive after send() returned (the dialog).
  [[nodiscard]] const Answer& last_answer() const { return *last_answer_; }

  // Declared first, so the folder is removed last, after the bridge is gone.
  TempFolder temp_;
  fs::path data_;
  fs::path outside_;
  std::string key_ = make_invoke_key().value();
  FakePlatform platform_;
  os::WriteFaults faults_;  // none unless a test asks for them
  // Has to follow key_, data_, platform_ and faults_: members are built in order of declaration,
  // and this initializer uses all four. The address of faults_ is handed over, so it must live as
  // long as the bridge.
  Bridge bridge_{BridgeConfig{key_, std::string(kAppOrigin), data_, &faults_}, platform_};
  // Null until the first send(), so last_answer() may be called only after one.
  std::shared_ptr<Answer> last_answer_;
};

}  // namespace larkpage::testing
