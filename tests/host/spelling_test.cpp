// Spelling languages from the locale's language names.
#include "spelling.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace larkpage {
namespace {

// Names in the locale's order of preference, and the languages expected from them; the order of
// the result is compared as well.
struct SpellingCase {
  const char* name;
  std::vector<std::string> locale_names;
  std::vector<std::string> expected;
};

class SpellingLanguages : public ::testing::TestWithParam<SpellingCase> {};

TEST_P(SpellingLanguages, FromLocale) {
  EXPECT_EQ(spelling_languages(GetParam().locale_names), GetParam().expected);
}

// Codeset and modifier are cut off and repeats are merged. A bare language is dropped once a
// regional form of it has come before, so pt_BR, pt, en_GB.UTF-8, en_GB, en, C gives pt_BR, en_GB.
// Placed first, as in en, en_US, it stays. C and POSIX name no language.
INSTANTIATE_TEST_SUITE_P(
    Cases, SpellingLanguages,
    ::testing::Values(
        SpellingCase{"Regional", {"de_DE.UTF-8", "de_DE", "de.UTF-8", "de", "C"}, {"de_DE"}},
        SpellingCase{
            "Modifier", {"ca_ES.UTF-8@valencia", "ca_ES@valencia", "ca_ES", "ca", "C"}, {"ca_ES"}},
        SpellingCase{"SeveralFromLanguage",
                     {"pt_BR", "pt", "en_GB.UTF-8", "en_GB", "en", "C"},
                     {"pt_BR", "en_GB"}},
        SpellingCase{"BareLanguages", {"fr", "de", "C"}, {"fr", "de"}},
        SpellingCase{"BareBeforeRegional", {"en", "en_US", "C"}, {"en", "en_US"}},
        SpellingCase{"OnlyC", {"C.UTF-8", "C"}, {}}, SpellingCase{"Posix", {"POSIX"}, {}},
        SpellingCase{"Empty", {}, {}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace larkpage
