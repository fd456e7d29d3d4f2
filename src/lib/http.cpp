// Header lookup.
#include "http.h"

#include "url.h"

namespace larkpage {

// Scans in order, so the first of duplicate names wins; the view returned points into `headers`.
std::optional<std::string_view> find_header(const Headers& headers, std::string_view name) {
  for (const auto& [key, value] : headers) {
    if (equals_ignore_case(key, name)) return value;
  }
  return std::nullopt;
}

}  // namespace larkpage
