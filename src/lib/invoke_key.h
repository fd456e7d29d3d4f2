// The per-process invoke key: made once at start, compared on every request.
#pragma once

#include <string>
#include <string_view>

#include "result.h"

namespace larkpage {

// 16 random bytes from the OS, Z85-encoded: 20 characters. Fails only when the OS gives no
// random bytes; then the program cannot start.
[[nodiscard]] Result<std::string> make_invoke_key();

// Compares without an early exit, so the time taken says nothing about the key.
[[nodiscard]] bool same_key(std::string_view given, std::string_view expected);

}  // namespace larkpage
