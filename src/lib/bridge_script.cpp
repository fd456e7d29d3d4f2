// Fills in the bridge script's placeholders.
#include "bridge_script.h"

#include <nlohmann/json.hpp>

#include "json_text.h"

namespace larkpage {
namespace {

// Replaces each quoted placeholder, quotes included, by `value` as a string literal.
void fill(std::string& script, std::string_view placeholder, std::string_view value) {
  const std::string literal = script_literal(std::string(value));
  for (auto at = script.find(placeholder); at != std::string::npos;
       at = script.find(placeholder, at + literal.size())) {
    script.replace(at, placeholder.size(), literal);
  }
}

}  // namespace

std::string bridge_script(const AssetTable& table, std::string_view invoke_key,
                          std::string_view endpoint, std::string_view os_name) {
  std::string script(table.bridge_script_template);
  fill(script, "\"__LARKPAGE_KEY__\"", invoke_key);
  fill(script, "\"__LARKPAGE_ENDPOINT__\"", endpoint);
  fill(script, "\"__LARKPAGE_OS__\"", os_name);
  return script;
}

}  // namespace larkpage
