// The library preloaded into WebKit's processes: only where the host itself loaded it.
#include "loader.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace larkpage {
namespace {

using Variables = std::vector<std::pair<std::string, std::string>>;

// The whole file name has to match: version 2 of the library and a name with an extra letter after
// "lib" both give an empty list. The expected value is the bare soname, not the path it was loaded
// from.
TEST(LoaderEnvironment, PreloadsTheVoiceLibraryWhereTheHostLoadedIt) {
  const Variables preload = {{"LD_PRELOAD", "libflite_cmu_time_awb.so.1"}};
  const struct {
    const char* name;
    // Entries may be empty or have no slash, as the first case shows, so finding the file name
    // must cope with both.
    std::vector<std::string> loaded;
    Variables expected;
  } cases[] = {
      {"loaded among others",
       {"", "linux-vdso.so.1", "/lib/x86_64-linux-gnu/libc.so.6",
        "/usr/lib/x86_64-linux-gnu/libflite_cmu_time_awb.so.1"},
       preload},
      {"not loaded", {"/lib/x86_64-linux-gnu/libc.so.6", "/lib/libflite.so.1"}, {}},
      {"another soname", {"/lib/libflite_cmu_time_awb.so.2"}, {}},
      {"a name that only ends the same", {"/lib/libxflite_cmu_time_awb.so.1"}, {}},
      {"nothing loaded", {}, {}},
  };
  for (const auto& c : cases) EXPECT_EQ(loader_environment(c.loaded), c.expected) << c.name;
}

}  // namespace
}  // namespace larkpage
