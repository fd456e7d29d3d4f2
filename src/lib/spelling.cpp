// Locale names to spelling languages.
#include "spelling.h"

#include <algorithm>

namespace larkpage {

std::vector<std::string> spelling_languages(const std::vector<std::string>& locale_names) {
  std::vector<std::string> out;
  for (const std::string& name : locale_names) {
    std::string tag = name.substr(0, name.find_first_of(".@"));
    if (tag.empty() || tag == "C" || tag == "POSIX") continue;
    const bool regional = tag.find('_') != std::string::npos;
    // Only tags already kept are consulted, so order matters: after "de_DE" a bare "de" is
    // dropped, while "de" before "de_DE" keeps both. The added "_" stops "de" from matching a
    // longer language code.
    const bool covered = std::any_of(out.begin(), out.end(), [&](const std::string& have) {
      return have == tag || (!regional && have.rfind(tag + "_", 0) == 0);
    });
    if (!covered) out.push_back(std::move(tag));
  }
  return out;
}

}  // namespace larkpage
