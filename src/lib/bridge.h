// The bridge's wire formats, shared with the page side (ui/host/bridge.js).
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

#include <string_view>

namespace larkpage {

inline constexpr std::string_view kInvokeKeyHeader = "Larkpage-Invoke-Key";
inline constexpr std::string_view kCallbackHeader = "Larkpage-Callback";
inline constexpr std::string_view kErrorCallbackHeader = "Larkpage-Error";
inline constexpr std::string_view kStatusHeader = "Larkpage-Status";
inline constexpr std::string_view kRunCallback = "window.__larkpage.runCallback";

inline constexpr std::string_view kMethodRefusal = "only POST and OPTIONS are allowed";
inline constexpr std::string_view kMissingKeyRefusal = "missing invoke key";
inline constexpr std::string_view kWrongKeyRefusal = "invalid invoke key";

}  // namespace larkpage
