// Reply constructors and the extra-header lookup shared by the services.
#include "service.h"

#include "json_text.h"

namespace larkpage {

std::optional<std::string_view> Invocation::header(std::string_view name) const {
  if (headers == nullptr) return std::nullopt;
  return find_header(*headers, name);
}

Reply Reply::value(const nlohmann::json& value) { return {ReplyKind::kJson, json_text(value)}; }
Reply Reply::null() { return {ReplyKind::kJson, "null"}; }
Reply Reply::bytes(std::string bytes) { return {ReplyKind::kBytes, std::move(bytes)}; }
Reply Reply::error(std::string text) { return {ReplyKind::kError, std::move(text)}; }

}  // namespace larkpage
