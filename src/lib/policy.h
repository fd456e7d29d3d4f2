// The content-security policy: the configured string and the policy delivered with a document.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "result.h"

namespace larkpage {

// The page may load only from its own origin and talk only to the bridge.
[[nodiscard]] std::string configured_policy(std::string_view bridge_origin);

// Sources one directive gains for one document: nonces first, then hashes ("'sha256-…'").
struct ExtraSources {
  std::span<const std::string> nonces;
  std::span<const std::string_view> hashes;
};

// `configured` with script-src and style-src extended by the document's sources; a directive
// that gains any also gets 'self'. Directives are joined with "; ".
[[nodiscard]] std::string deliver_policy(std::string_view configured, const ExtraSources& script,
                                         const ExtraSources& style);

// Placeholders a document may carry in its nonce attributes.
inline constexpr std::string_view kScriptNoncePlaceholder = "__LARKPAGE_SCRIPT_NONCE__";
inline constexpr std::string_view kStyleNoncePlaceholder = "__LARKPAGE_STYLE_NONCE__";

// Replaces every `placeholder` in `document` by a fresh random 64-bit number in decimal and
// returns one "'nonce-<number>'" source per replacement.
[[nodiscard]] Result<std::vector<std::string>> replace_nonce_placeholders(
    std::string& document, std::string_view placeholder);

}  // namespace larkpage
