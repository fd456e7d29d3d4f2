// The library WebKit's processes load first; the reason is in loader.h.
#include "loader.h"

namespace larkpage {

std::vector<std::pair<std::string, std::string>> loader_environment(
    const std::vector<std::string>& loaded) {
  for (const std::string& path : loaded) {
    const std::string_view name = std::string_view(path).substr(path.rfind('/') + 1);
    if (name == kLoadedFirst) return {{"LD_PRELOAD", std::string(kLoadedFirst)}};
  }
  return {};
}

}  // namespace larkpage
