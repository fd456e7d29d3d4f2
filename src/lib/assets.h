// Serving the embedded interface: which asset a request names, its type, and its bytes.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "host.h"
#include "result.h"

namespace larkpage {

// The key a request URL asks for before any fallback: its path without query, fragment and one
// trailing "/", percent-decoded; "/index.html" for the bare origin.
[[nodiscard]] std::string requested_key(std::string_view url);

// The asset served for `key`: the key itself, then key + ".html", key + "/index.html", and
// finally "/index.html". Null only when the table has no "/index.html".
[[nodiscard]] const Asset* find_asset(const AssetTable& table, std::string_view key);

// The type by the bytes' signature when they have one, else by the key's extension.
[[nodiscard]] std::string_view content_type(std::string_view bytes, std::string_view key);

// Decodes a whole Brotli stream.
[[nodiscard]] Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace larkpage
