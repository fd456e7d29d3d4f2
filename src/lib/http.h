// The HTTP-shaped values the core exchanges with the platform layer, and header lookup.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace larkpage {

using Headers = std::vector<std::pair<std::string, std::string>>;

struct HttpRequest {
  std::string method;  // "POST", "OPTIONS", "GET", ...
  std::string url;     // full URL as the web view gave it
  Headers headers;     // names as received; lookups are case-insensitive
  std::string body;    // raw bytes
};

struct HttpResponse {
  int status = 200;
  Headers headers;  // Content-Type included
  std::string body;
};

// A header's value; names compare case-insensitively.
[[nodiscard]] std::optional<std::string_view> find_header(const Headers& headers,
                                                          std::string_view name);

}  // namespace larkpage
