// JSON and script text for the page.
#include "json_text.h"

namespace larkpage {

std::string json_text(const nlohmann::json& value) {
  return value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::string script_literal(const nlohmann::json& value) {
  std::string text = json_text(value);
  escape_line_separators(text);
  return text;
}

void escape_line_separators(std::string& json) {
  // U+2028 and U+2029 are E2 80 A8 and E2 80 A9 in UTF-8.
  for (auto at = json.find("\xE2\x80"); at != std::string::npos; at = json.find("\xE2\x80", at)) {
    if (at + 2 < json.size() && (json[at + 2] == '\xA8' || json[at + 2] == '\xA9')) {
      json.replace(at, 3, json[at + 2] == '\xA8' ? "\\u2028" : "\\u2029");
      at += 6;
    } else {
      at += 2;
    }
  }
}

}  // namespace larkpage
