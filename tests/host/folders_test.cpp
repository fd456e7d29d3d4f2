// The per-user folders follow the XDG variables with GLib's fallbacks.
#include "folders.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <optional>
#include <string>

namespace larkpage {
namespace {

// Sets environment variables for one test and puts the old values back.
class ScopedEnv {
 public:
  // Records the current value before changing it. An empty optional removes the variable, which is
  // not the same as setting it to an empty string.
  void set(const char* name, std::optional<std::string> value) {
    const char* old = std::getenv(name);
    // The value is copied because setenv may invalidate the pointer getenv returned.
    saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
    apply(name, value);
  }
  ~ScopedEnv() {
    // Backwards, so that a name set twice ends at its first value: with 1 replaced by 2 and then
    // 3, the saved values 1 and 2 are restored as 2, then 1.
    for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) apply(it->first, it->second);
  }

 private:
  static void apply(const char* name, const std::optional<std::string>& value) {
    if (value) {
      setenv(name, value->c_str(), 1);
    } else {
      unsetenv(name);
    }
  }
  // Names are kept as bare pointers and must outlive this object; string literals do.
  std::vector<std::pair<const char*, std::optional<std::string>>> saved_;
};

struct FolderCase {
  const char* name;
  std::optional<std::string> data_home;
  std::optional<std::string> state_home;
  std::string app_data;
  std::string webview_data;
};

class Folders : public ::testing::TestWithParam<FolderCase> {};

TEST_P(Folders, FollowTheEnvironment) {
  const FolderCase& c = GetParam();
  ScopedEnv env;
  // Fixed so that the fallback paths don't depend on who runs the tests.
  env.set("HOME", "/home/writer");
  env.set("XDG_DATA_HOME", c.data_home);
  env.set("XDG_STATE_HOME", c.state_home);
  EXPECT_EQ(app_data_dir(), c.app_data);
  EXPECT_EQ(webview_data_dir(), c.webview_data);
}

// Empty expects the same folders as Unset: an empty XDG variable counts as not set.
INSTANTIATE_TEST_SUITE_P(
    Cases, Folders,
    ::testing::Values(FolderCase{"Set", "/x/data", "/x/state", "/x/data/com.cobaltreedhq.writer",
                                 "/x/state/com.cobaltreedhq.writer/webview"},
                      FolderCase{"Unset", std::nullopt, std::nullopt,
                                 "/home/writer/.local/share/com.cobaltreedhq.writer",
                                 "/home/writer/.local/state/com.cobaltreedhq.writer/webview"},
                      FolderCase{"Empty", "", "",
                                 "/home/writer/.local/share/com.cobaltreedhq.writer",
                                 "/home/writer/.local/state/com.cobaltreedhq.writer/webview"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace larkpage
