// Builds the configured and the delivered content-security policy.
#include "policy.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "os.h"

namespace larkpage {
namespace {

// Kept with its quotes because extend compares it with whole source words taken from the policy
// text.
constexpr std::string_view kSelf = "'self'";

// Holds views only: into the configured text and into the strings of ExtraSources. Both must
// outlive the list, which deliver_policy ensures by copying everything into its own string before
// it returns.
struct Directive {
  std::string_view name;
  std::vector<std::string_view> sources;
};

// Cuts at each separator, trims spaces and tabs, and drops parts left blank, so "a;; b; " split at
// ';' gives "a" and "b".
std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> parts;
  while (!text.empty()) {
    const auto end = text.find(separator);
    std::string_view part = text.substr(0, end);
    while (!part.empty() && (part.front() == ' ' || part.front() == '\t')) part.remove_prefix(1);
    while (!part.empty() && (part.back() == ' ' || part.back() == '\t')) part.remove_suffix(1);
    if (!part.empty()) parts.push_back(part);
    if (end == std::string_view::npos) break;
    text.remove_prefix(end + 1);
  }
  return parts;
}

void extend(std::vector<Directive>& directives, std::string_view name, const ExtraSources& extra) {
  // Returning early keeps a directive untouched when the document adds nothing. This matters for
  // style-src: browsers ignore 'unsafe-inline' once a nonce or hash stands beside it.
  if (extra.nonces.empty() && extra.hashes.empty()) return;
  auto it = std::find_if(directives.begin(), directives.end(),
                         [&](const Directive& d) { return d.name == name; });
  // A directive absent from the configured policy is appended at the end, and then starts from
  // 'self' alone.
  if (it == directives.end()) it = directives.insert(directives.end(), Directive{name, {}});
  auto& sources = it->sources;
  if (std::find(sources.begin(), sources.end(), kSelf) == sources.end()) sources.push_back(kSelf);
  for (const auto& nonce : extra.nonces) sources.push_back(nonce);
  for (const auto& hash : extra.hashes) sources.push_back(hash);
}

}  // namespace

// The origin is appended as it stands and becomes the last source of connect-src, so it must not
// contain a ';'.
std::string configured_policy(std::string_view bridge_origin) {
  std::string policy =
      "default-src 'self'; script-src 'self'; style-src 'self' 'unsafe-inline'; "
      "font-src 'self' data:; img-src 'self' data: blob:; connect-src 'self' ipc: ";
  policy += bridge_origin;
  return policy;
}

std::string deliver_policy(std::string_view configured, const ExtraSources& script,
                           const ExtraSources& style) {
  std::vector<Directive> directives;
  for (std::string_view text : split(configured, ';')) {
    std::vector<std::string_view> words = split(text, ' ');
    // front() is valid because split yields no blank parts: each directive text holds at least one
    // word.
    Directive directive{words.front(), {}};
    directive.sources.assign(words.begin() + 1, words.end());
    directives.push_back(std::move(directive));
  }
  extend(directives, "script-src", script);
  extend(directives, "style-src", style);

  std::string out;
  for (const Directive& directive : directives) {
    if (!out.empty()) out += "; ";
    out += directive.name;
    for (std::string_view source : directive.sources) {
      out += ' ';
      out += source;
    }
  }
  return out;
}

// Sources come back in document order. If random bytes run out midway, the error is returned and
// the replacements made so far stay in the document.
Result<std::vector<std::string>> replace_nonce_placeholders(std::string& document,
                                                            std::string_view placeholder) {
  std::vector<std::string> sources;
  for (auto at = document.find(placeholder); at != std::string::npos;
       at = document.find(placeholder, at)) {
    std::array<std::uint8_t, 8> bytes{};
    if (auto got = os::random_bytes(bytes); !got) {
      return fail("cannot make a nonce: " + got.error().message());
    }
    std::uint64_t number = 0;
    std::memcpy(&number, bytes.data(), bytes.size());
    const std::string digits = std::to_string(number);
    document.replace(at, placeholder.size(), digits);
    // The search resumes after the inserted digits: with a placeholder at 10 replaced by 19
    // digits, it goes on from 29.
    at += digits.size();
    sources.push_back("'nonce-" + digits + "'");
  }
  return sources;
}

}  // namespace larkpage
