// The spell checker's languages, taken from the user's locale.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace larkpage {

// The language the spell checker falls back on when the locale names none it can use.
inline constexpr std::string_view kFallbackSpellingLanguage = "en_US";

// Spelling languages ("de_DE", "fr") from the locale's language names, most preferred first (as
// GLib lists them: "de_DE.UTF-8", "de_DE", "de", "C"): encodings and modifiers dropped, "C" and
// "POSIX" left out, each once, and a bare language left out where a regional form of it came first.
[[nodiscard]] std::vector<std::string> spelling_languages(
    const std::vector<std::string>& locale_names);

}  // namespace larkpage
