// Z85 (ZeroMQ RFC 32): the text form of the per-process invoke key.
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "result.h"

namespace larkpage {

// The 85 digits, lowest first.
inline constexpr std::string_view kZ85Alphabet =
    "0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ.-:+=^!/*?&<>()[]{}@%$#";

// Encodes each 4-byte group as a big-endian number in 5 digits, most significant first.
// The input length must be a multiple of 4.
[[nodiscard]] Result<std::string> z85_encode(std::span<const std::uint8_t> bytes);

}  // namespace larkpage
