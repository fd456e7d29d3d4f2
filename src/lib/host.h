// The host core as the platform layers see it: assets, the bridge and the services, with no GUI types.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkpage {

// ---- identity -------------------------------------------------------------------------------

inline constexpr std::string_view kProductName = "Larkpage";
inline constexpr std::string_view kVersion = "0.2.0";
inline constexpr std::string_view kAppId = "com.cobaltreedhq.writer";
inline constexpr std::string_view kWindowLabel = "main";

// ---- HTTP-shaped values exchanged with the platform ----------------------------------------

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;            // "POST", "OPTIONS", "GET", ...
  std::string url;               // full URL as the web view gave it
  Headers headers;               // names as received; lookups are case-insensitive
  std::string body;              // raw bytes
};

struct HttpResponse {
  int status = 200;
  Headers headers;               // Content-Type included
  std::string body;
};

// ---- embedded assets --------------------------------------------------------------------------

// One file of the interface, Brotli-compressed. Keys are paths with a leading "/".
struct Asset {
  std::string_view key;
  std::span<const std::uint8_t> brotli;
};

// The table the build generates (build/gen/assets.cpp).
struct AssetTable {
  std::span<const Asset> assets;
  std::span<const std::string_view> script_hashes;  // "'sha256-…'" per script file of the table
  std::string_view bridge_script_template;          // ui/host/bridge.js with its placeholders
};

// The table compiled into this executable.
const AssetTable& embedded_assets();

// Serves the application origin from an asset table under the delivered policy.
class AssetServer {
 public:
  // `bridge_origin` is appended to connect-src; `page_origin` is sent as Access-Control-Allow-Origin.
  AssetServer(const AssetTable& table, std::string bridge_origin, std::string page_origin);
  [[nodiscard]] HttpResponse serve(std::string_view url) const;
  [[nodiscard]] const std::string& policy() const;  // the delivered policy of HTML documents

 private:
  const AssetTable& table_;
  std::string policy_;
  std::string page_origin_;
};

// ---- the bridge -------------------------------------------------------------------------------

// Where requests come from, as the platform knows it (never taken from the page's own claims).
struct Caller {
  std::string origin;        // e.g. "larkpage://localhost"
  std::string window_label;  // "main"
};

// Answers the platform shows the save dialog through; the callback runs on the main thread.
struct SaveDialogRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;  // name, extensions
};
using SaveDialogAnswer = std::function<void(std::optional<std::filesystem::path>)>;

class Platform {
 public:
  virtual ~Platform() = default;
  // Shows the save dialog modal to the window and answers later; nullopt when cancelled.
  virtual void show_save_dialog(SaveDialogRequest request, SaveDialogAnswer answer) = 0;
};

struct BridgeConfig {
  std::string invoke_key;             // make_invoke_key()
  std::string app_origin;             // only requests from this origin and window `main` are served
  std::filesystem::path app_data_dir; // the fs scope's root (need not exist yet)
};

// The request pipeline and the services behind it. Lives on the main thread.
class Bridge {
 public:
  Bridge(BridgeConfig config, Platform& platform);
  ~Bridge();
  Bridge(const Bridge&) = delete;
  Bridge& operator=(const Bridge&) = delete;

  // A request to the bridge endpoint. `reply` runs exactly once, perhaps later (the save dialog).
  void handle_http(const HttpRequest& request, const Caller& caller,
                   std::function<void(HttpResponse)> reply);

  // A request over the message channel (the JSON text the page posted). `reply` gets the script
  // to evaluate in the page, which runs the page's callback; it is not called when the text
  // names no callback to answer.
  void handle_message(std::string_view text, const Caller& caller,
                      std::function<void(std::string script)> reply);

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

// ---- start-up helpers ------------------------------------------------------------------------

// 16 random bytes from the OS, Z85-encoded: 20 characters.
[[nodiscard]] std::string make_invoke_key();

// The script placed in every page before its own: the message channel and the bridge object,
// from the table's template with the key, the endpoint's base URL ("ipc://localhost/") and the
// OS name filled in as JavaScript string literals.
[[nodiscard]] std::string bridge_script(const AssetTable& table, std::string_view invoke_key,
                                        std::string_view endpoint, std::string_view os_name);

// Per-user folders: XDG data home and state home joined with the application identifier.
[[nodiscard]] std::filesystem::path app_data_dir();
[[nodiscard]] std::filesystem::path webview_data_dir();

}  // namespace larkpage
