// JSON text for the page, safe for any value: bad UTF-8 replaced, line separators escaped.
#pragma once

#include <nlohmann/json.hpp>
#include <string>

namespace larkpage {

// Compact JSON text; invalid UTF-8 in strings becomes U+FFFD instead of failing.
[[nodiscard]] std::string json_text(const nlohmann::json& value);

// JSON text that may be placed in a script: U+2028 and U+2029 written as escapes too.
[[nodiscard]] std::string script_literal(const nlohmann::json& value);

// Escapes U+2028 and U+2029 in JSON text (they occur only inside strings there).
void escape_line_separators(std::string& json);

}  // namespace larkpage
