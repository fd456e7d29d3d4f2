// The save dialog: what the platform is asked, and how its answer grows the file scope.
#include <gtest/gtest.h>

#include "support.h"

namespace larkpage {
namespace {

namespace fs = std::filesystem;
using testing::BridgeTest;
using testing::json;

// Runs the save-dialog command through a bridge whose platform is a fake: it records the request
// and leaves it open until the test calls answer(). The answer goes back to the page and, when it
// names a file, also decides what later file writes may touch. The tests therefore go in order:
// save, platform answer, then a write by absolute path, which succeeds for the chosen file and is
// refused for others. Further bridges built over the same key, origin and data folder show how
// long a choice lasts.
class SaveDialog : public BridgeTest {
 protected:
  void save(const json& options) { invoke("plugin:dialog|save", {{"options", options}}); }
  testing::Answer write_absolute(const fs::path& path, std::string_view bytes) {
    return write(path.string(), bytes, json::object());
  }
};

TEST_F(SaveDialog, AsksThePlatformAndLetsTheChosenFileBeWritten) {
  save({{"defaultPath", "The Lighthouse.html"},
        {"filters", {{{"name", "HTML"}, {"extensions", {"html"}}}}},
        {"title", "Export manuscript"},
        {"canCreateDirectories", true}});
  ASSERT_EQ(platform_.requests.size(), 1u);
  const SaveDialogRequest& asked = platform_.requests[0];
  EXPECT_EQ(asked.title, "Export manuscript");
  EXPECT_EQ(asked.default_path, "The Lighthouse.html");
  ASSERT_EQ(asked.filters.size(), 1u);
  EXPECT_EQ(asked.filters[0].first, "HTML");
  EXPECT_EQ(asked.filters[0].second, std::vector<std::string>{"html"});

  // The dialog waits on the user; other requests are served meanwhile.
  const std::shared_ptr<testing::Answer> pending = last_answer_;
  // The separate pointer keeps watching the dialog's answer, whatever last_answer_ refers to after
  // the next request.
  EXPECT_FALSE(pending->answered);
  EXPECT_EQ(exists("anything").body(), "false");
  const fs::path chosen = outside_ / "The Lighthouse.html";
  platform_.answer(chosen);
  ASSERT_TRUE(pending->answered);
  EXPECT_EQ(pending->status(), "ok");
  EXPECT_EQ(pending->value(), chosen.string());

  EXPECT_EQ(write_absolute(chosen, "<p>book</p>").status(), "ok");
  EXPECT_EQ(testing::read_all(chosen), "<p>book</p>");
  const fs::path sibling = outside_ / "Other.html";
  // The choice opens one file, not its folder: a neighbour of the chosen file is still refused.
  EXPECT_EQ(write_absolute(sibling, "x").body(), "forbidden path: " + sibling.string());
  EXPECT_FALSE(fs::exists(sibling));
}

TEST_F(SaveDialog, CancelAnswersNullAndAddsNothing) {
  save({{"defaultPath", "book.md"}});
  // An empty optional is the user's cancel; it reaches the page as a successful null.
  platform_.answer(std::nullopt);
  EXPECT_EQ(last_answer().status(), "ok");
  EXPECT_EQ(last_answer().body(), "null");
  const fs::path file = outside_ / "book.md";
  // The suggested name from defaultPath grants nothing by itself.
  EXPECT_EQ(write_absolute(file, "x").body(), "forbidden path: " + file.string());
}

TEST_F(SaveDialog, AChoiceTheScopeCannotTakeIsAnErrorNotAForbiddenPathLater) {
  // A link to itself: the chosen file's real place cannot be found.
  fs::create_symlink(outside_ / "loop", outside_ / "loop");
  // Resolving any path below loop leads back to loop.
  const fs::path chosen = outside_ / "loop" / "book.html";
  save({{"defaultPath", "book.html"}});
  platform_.answer(chosen);
  EXPECT_EQ(last_answer().status(), "error");
  EXPECT_EQ(last_answer().body(),
            "failed to add the chosen file to the file scope: " + chosen.string() +
                " with error: " +
                std::make_error_code(std::errc::too_many_symbolic_link_levels).message());
}

TEST_F(SaveDialog, ChoicesAreForgottenByTheNextRun) {
  save(json::object());
  const fs::path chosen = outside_ / "backup.json";
  platform_.answer(chosen);
  ASSERT_EQ(write_absolute(chosen, "1").status(), "ok");

  testing::FakePlatform next_platform;
  // Same key, origin and data folder as the first bridge, so only the remembered choice differs.
  Bridge next_run(BridgeConfig{key_, std::string(testing::kAppOrigin), data_}, next_platform);
  HttpRequest request = post("plugin:fs|write_text_file", "2", key_, "application/octet-stream");
  // The request body holds the raw bytes, so the path travels percent-encoded in a header.
  request.headers.emplace_back("path", testing::percent_encode(chosen.string()));
  std::string body;
  next_run.handle_http(request, app_caller(), [&](HttpResponse r) { body = r.body; });
  EXPECT_EQ(body, "forbidden path: " + chosen.string());
  EXPECT_EQ(testing::read_all(chosen), "1");
}

TEST_F(SaveDialog, AnAnswerAfterTheBridgeIsGoneIsStillDelivered) {
  testing::FakePlatform platform;
  // Empty until the callback runs, which tells "no answer" from an answer with an empty body.
  std::optional<std::string> body;
  {
    // Platform and body are declared outside this block because both are used after the bridge is
    // destroyed.
    Bridge short_lived(BridgeConfig{key_, std::string(testing::kAppOrigin), data_}, platform);
    short_lived.handle_http(post("plugin:dialog|save", "{}", key_), app_caller(),
                            [&](HttpResponse r) { body = r.body; });
  }
  platform.answer(outside_ / "late.html");
  EXPECT_EQ(body, json((outside_ / "late.html").string()).dump());
}

TEST_F(SaveDialog, MalformedFiltersAreRefusedWithoutShowingTheDialog) {
  // Here extensions is a bare string where a list of strings is required.
  save({{"filters", {{{"name", "HTML"}, {"extensions", "html"}}}}});
  EXPECT_EQ(last_answer().body(),
            "invalid args `options` for command `save`: a filter's `extensions` must be a list of "
            "strings");
  save({{"title", 7}});
  EXPECT_EQ(last_answer().body(),
            "invalid args `options` for command `save`: `title` expected a string, got number");
  // Covers both requests above: the options are checked before the platform is asked.
  EXPECT_TRUE(platform_.requests.empty());
}

}  // namespace
}  // namespace larkpage
