// The few URL operations the host needs: the origin and path of a URL, and percent-decoding.
#pragma once

#include <string>
#include <string_view>

namespace larkpage {

// "scheme://authority" of a URL, the origin a page runs under; empty when it has no "://".
[[nodiscard]] std::string_view origin_of(std::string_view url);

// The URL cut at the first "?" or "#", without its "scheme://authority" (a bare path stays).
[[nodiscard]] std::string_view url_path(std::string_view url);

// Decodes %XX escapes; a malformed escape is kept as it is. "+" is not a space here.
[[nodiscard]] std::string percent_decode(std::string_view text);

// Case-insensitive ASCII comparison, for header names and media types.
[[nodiscard]] bool equals_ignore_case(std::string_view a, std::string_view b);

}  // namespace larkpage
