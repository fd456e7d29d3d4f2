// The bridge: the request pipeline the platform layer hands requests to, and its wire formats,
// shared with the page side (ui/host/bridge.js).
//
// Request transport: an HTTP POST per request.
//   URL       <endpoint><percent-encoded request name>, e.g. ipc://localhost/plugin%3Afs%7Cmkdir
//             (the loopback test host: http://127.0.0.1:PORT/ipc/plugin%3Afs%7Cmkdir). The host
//             takes the last path segment and percent-decodes it.
//   Headers   Content-Type: application/json (body: the JSON arguments) or
//             application/octet-stream (body: raw bytes); Larkpage-Invoke-Key: the key;
//             Larkpage-Callback, Larkpage-Error: the page's callback numbers (the host answers in
//             the response and needs neither); write_text_file also sends `path`
//             (percent-encoded) and `options` (JSON text).
//   Response  HTTP 200 with Larkpage-Status: ok | error and a Content-Type of
//             application/json (a JSON value; null for "nothing"),
//             text/plain; charset=utf-8 (an error text) or
//             application/octet-stream (read_text_file's bytes), plus the CORS headers
//             Access-Control-Allow-Origin: <app origin>, Access-Control-Expose-Headers:
//             Larkpage-Status, Access-Control-Allow-Headers (* and the names above) and
//             Access-Control-Allow-Methods: POST, OPTIONS.
//   OPTIONS   204 with the same CORS headers. Any other method: 405, status error, the text
//             "only POST and OPTIONS are allowed".
//
// Message channel: the page posts one JSON text
//   {"cmd": "...", "callback": N, "error": N, "payload": <object, or for write_text_file a list
//    of byte numbers>, "options": {"headers": {...}}, "key": "..."}
// and the host evaluates `window.__larkpage.runCallback(<id>, <value>)` in the page, with the
// success or the error callback's number; the value is JSON (bytes as a list of numbers, errors
// as strings, U+2028/U+2029 escaped). A text that is no such object, or lacks either callback
// number, gets no answer: there is nowhere to send one.
//
// Key refusals name neither the expected nor the received key, so that a script without the
// key cannot learn it from an error.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "http.h"
#include "platform.h"

namespace larkpage {

namespace os {
class WriteFaults;
}

inline constexpr std::string_view kInvokeKeyHeader = "Larkpage-Invoke-Key";
inline constexpr std::string_view kCallbackHeader = "Larkpage-Callback";
inline constexpr std::string_view kErrorCallbackHeader = "Larkpage-Error";
inline constexpr std::string_view kStatusHeader = "Larkpage-Status";
inline constexpr std::string_view kRunCallback = "window.__larkpage.runCallback";

inline constexpr std::string_view kMethodRefusal = "only POST and OPTIONS are allowed";
inline constexpr std::string_view kMissingKeyRefusal = "missing invoke key";
inline constexpr std::string_view kWrongKeyRefusal = "invalid invoke key";

// Where requests come from, as the platform knows it (never taken from the page's own claims).
struct Caller {
  std::string origin;        // e.g. "larkpage://localhost"
  std::string window_label;  // "main"
};

struct BridgeConfig {
  std::string invoke_key;  // make_invoke_key()
  std::string app_origin;  // only requests from this origin and window `main` are served
  std::filesystem::path app_data_dir;       // the fs scope's root (need not exist yet)
  os::WriteFaults* write_faults = nullptr;  // tests only: makes the file service's writes fail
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

}  // namespace larkpage
