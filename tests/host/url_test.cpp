// The origin a page runs under, from the URL the web view reports.
#include "url.h"

#include <gtest/gtest.h>

#include <string_view>
#include <utility>

namespace larkpage {
namespace {

TEST(OriginOf, IsTheSchemeAndAuthorityAlone) {
  const std::pair<std::string_view, std::string_view> cases[] = {
      {"larkpage://localhost/index.html", "larkpage://localhost"},
      {"larkpage://localhost/assets/a/b.js?v=1#top", "larkpage://localhost"},
      {"http://127.0.0.1:8123/", "http://127.0.0.1:8123"},
      {"larkpage://localhost", "larkpage://localhost"},
      {"larkpage://localhost?x=/y", "larkpage://localhost"},
      {"larkpage://localhost#/a", "larkpage://localhost"},
      {"about:blank", ""},
      {"/index.html", ""},
      {"", ""},
  };
  for (const auto& [url, origin] : cases) EXPECT_EQ(origin_of(url), origin) << url;
}

}  // namespace
}  // namespace larkpage
