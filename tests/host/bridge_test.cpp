// The request pipeline's refusals in their order, the HTTP shape of answers, the message channel
// and the bridge script.
#include <gtest/gtest.h>

#include "support.h"

namespace larkpage {
namespace {

using testing::BridgeTest;
using testing::header;
using testing::json;
using testing::kAppOrigin;

// Which key a case sends: the bridge's own, none, or one freshly made by make_invoke_key, which
// has the right form but is not the key this bridge was given.
enum class Key { kRight, kMissing, kEarlierRun };

struct RefusalCase {
  const char* name;
  const char* method;
  Key key;
  const char* command;
  Caller caller;
  std::string body;
  std::string text;
  // Refusals normally travel as HTTP 200 with the status word "error"; the wrong method is the one
  // case here that sets another code.
  int http_status = 200;
};

const Caller kApp{std::string(kAppOrigin), "main"};
const Caller kStranger{"https://example.com", "main"};
// A valid request that would create `made` if it ever ran.
const std::string kMakeFolder = R"({"path":"made","options":{"baseDir":14,"recursive":true}})";

// Each case breaks its own step and every later one, so only the pipeline's order decides
// which text comes back.
class Refusals : public BridgeTest, public ::testing::WithParamInterface<RefusalCase> {};

// Sends one request and checks its text, status word and HTTP code, then that nothing happened on
// disk. The last check has force because kMakeFolder is a complete request: had it got past the
// refusing step, the folder would exist.
TEST_P(Refusals, AnswerTheFirstFailedStep) {
  const RefusalCase& c = GetParam();
  const std::string earlier_key = make_invoke_key().value();
  std::string key = c.key == Key::kRight ? key_ : c.key == Key::kEarlierRun ? earlier_key : "";
  HttpRequest request = post(c.command, c.body, key);
  request.method = c.method;
  const testing::Answer answer = send(request, c.caller);

  ASSERT_TRUE(answer.answered);
  EXPECT_EQ(answer.response.status, c.http_status);
  EXPECT_EQ(answer.status(), "error");
  EXPECT_EQ(answer.type(), "text/plain; charset=utf-8");
  EXPECT_EQ(answer.body(), c.text);
  EXPECT_EQ(answer.body().find(key_), std::string::npos) << "the refusal gives the key away";
  EXPECT_EQ(answer.body().find(earlier_key), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(data_ / "made"));
}

// The rows go through method, key, permission, command lookup and arguments. "KeyMissing" also has
// a foreign caller, yet the key text wins; "MissingRequiredKey" also has a string for `recursive`,
// yet the missing path is reported first. "PermittedButNotOffered" tells a command refused by the
// permission check from one that passes it and is then not found.
INSTANTIATE_TEST_SUITE_P(
    InOrder, Refusals,
    ::testing::Values(
        RefusalCase{"Method", "GET", Key::kMissing, "plugin:opener|open_url", kStranger,
                    kMakeFolder, "only POST and OPTIONS are allowed", 405},
        RefusalCase{"KeyMissing", "POST", Key::kMissing, "plugin:fs|mkdir", kStranger, kMakeFolder,
                    "missing invoke key"},
        RefusalCase{"KeyOfAnEarlierRun", "POST", Key::kEarlierRun, "plugin:fs|mkdir", kStranger,
                    kMakeFolder, "invalid invoke key"},
        RefusalCase{"UnlistedOpener", "POST", Key::kRight, "plugin:opener|open_url", kApp,
                    R"({"url":"https://example.com"})",
                    "Command plugin:opener|open_url not allowed by ACL"},
        RefusalCase{"UnlistedFileCommand", "POST", Key::kRight, "plugin:fs|copy_file", kApp,
                    R"({"fromPath":"a","toPath":"b"})",
                    "Command plugin:fs|copy_file not allowed by ACL"},
        RefusalCase{"OtherOrigin", "POST", Key::kRight, "plugin:fs|mkdir", kStranger, kMakeFolder,
                    "Command plugin:fs|mkdir not allowed by ACL"},
        RefusalCase{"OtherWindow", "POST", Key::kRight, "plugin:fs|mkdir",
                    Caller{std::string(kAppOrigin), "popup"}, kMakeFolder,
                    "Command plugin:fs|mkdir not allowed by ACL"},
        RefusalCase{"PermittedButNotOffered", "POST", Key::kRight, "plugin:dialog|open", kApp, "{}",
                    "Command open not found"},
        RefusalCase{"MissingRequiredKey", "POST", Key::kRight, "plugin:fs|mkdir", kApp,
                    R"({"options":{"recursive":"yes"}})",
                    "command mkdir missing required key path"},
        RefusalCase{"MissingSecondRequiredKey", "POST", Key::kRight, "plugin:fs|rename", kApp,
                    R"({"oldPath":"a"})", "command rename missing required key newPath"},
        RefusalCase{"WrongArgumentType", "POST", Key::kRight, "plugin:fs|mkdir", kApp,
                    R"({"path":14})",
                    "invalid args `path` for command `mkdir`: expected a string, got number"},
        RefusalCase{"WrongOptionType", "POST", Key::kRight, "plugin:fs|mkdir", kApp,
                    R"({"path":"made","options":{"recursive":"yes"}})",
                    "invalid args `options` for command `mkdir`: `recursive` expected a "
                    "boolean, got string"},
        RefusalCase{"UnofferedBaseDirectory", "POST", Key::kRight, "plugin:fs|mkdir", kApp,
                    R"({"path":"made","options":{"baseDir":3,"recursive":true}})",
                    "invalid args `options` for command `mkdir`: `baseDir` 3 is not an offered "
                    "base directory (only 14, the application-data folder)"},
        RefusalCase{"BodyNotAnObject", "POST", Key::kRight, "plugin:fs|mkdir", kApp, "[1, 2]",
                    "unexpected invoke body"},
        RefusalCase{"BodyNotJson", "POST", Key::kRight, "plugin:fs|mkdir", kApp,
                    "{path:", "unexpected invoke body"}),
    [](const auto& info) { return std::string(info.param.name); });

// A missing file is a normal answer to exists: status word "ok" and JSON false. The word travels
// in Larkpage-Status, which page scripts on another origin can read only because Expose-Headers
// names it.
TEST_F(BridgeTest, AnswersCarryTheStatusWordTypeAndCorsHeaders) {
  const testing::Answer answer = exists("nothing-here");
  EXPECT_EQ(answer.response.status, 200);
  EXPECT_EQ(answer.status(), "ok");
  EXPECT_EQ(answer.type(), "application/json");
  EXPECT_EQ(answer.body(), "false");
  const Headers& headers = answer.response.headers;
  EXPECT_EQ(header(headers, "Access-Control-Allow-Origin"), kAppOrigin);
  EXPECT_EQ(header(headers, "Access-Control-Expose-Headers"), "Larkpage-Status");
  EXPECT_EQ(header(headers, "Access-Control-Allow-Methods"), "POST, OPTIONS");
  const std::string allowed = header(headers, "Access-Control-Allow-Headers").value_or("");
  for (const char* name : {"*", "Content-Type", "Larkpage-Invoke-Key", "path", "options"}) {
    EXPECT_NE(allowed.find(name), std::string::npos) << name;
  }
}

// Browsers send a preflight without the custom headers it asks about, so demanding the key here
// would block every cross-origin POST that carries it. The empty key given to post() plays that
// part.
TEST_F(BridgeTest, PreflightIsAnsweredWithoutAKey) {
  HttpRequest request = post("plugin:fs|mkdir", "", "");
  request.method = "OPTIONS";
  const testing::Answer answer = send(request);
  EXPECT_EQ(answer.response.status, 204);
  EXPECT_EQ(header(answer.response.headers, "Access-Control-Allow-Origin"), kAppOrigin);
  EXPECT_EQ(header(answer.response.headers, "Access-Control-Allow-Methods"), "POST, OPTIONS");
}

TEST_F(BridgeTest, TakesTheCommandFromTheLastSegmentOfEitherEndpoint) {
  testing::write_all(data_ / "here.txt", "x");
  for (const std::string endpoint :
       {"ipc://localhost/", "http://127.0.0.1:4100/ipc/", "http://127.0.0.1:4100/ipc/?"}) {
    HttpRequest request =
        post("plugin:fs|exists", R"({"path":"here.txt","options":{"baseDir":14}})", key_);
    // The trailing "?" in the list is a marker, not part of an address: it selects the URL with a
    // query, where "?t=1" must not become part of the command. "plugin%3Afs%7Cexists" decodes to
    // "plugin:fs|exists".
    request.url = endpoint.ends_with("?") ? "http://127.0.0.1:4100/ipc/plugin%3Afs%7Cexists?t=1"
                                          : endpoint + "plugin%3Afs%7Cexists";
    const testing::Answer answer = send(request);
    EXPECT_EQ(answer.body(), "true") << request.url << ": " << answer.body();
  }
}

// ---- the message channel ------------------------------------------------------------------

// The callback number and value of a reply script, or nullopt when it has another shape.
std::optional<std::pair<std::uint32_t, json>> parse_script(const std::string& script) {
  const std::string prefix = "window.__larkpage.runCallback(";
  if (!script.starts_with(prefix) || !script.ends_with(")")) return std::nullopt;
  const std::string inner = script.substr(prefix.size(), script.size() - prefix.size() - 1);
  // The first ", " is the one after the callback number; later ones may belong to the value, as in
  // an error text or a path.
  const auto comma = inner.find(", ");
  if (comma == std::string::npos) return std::nullopt;
  const json value = json::parse(inner.substr(comma + 2), nullptr, false);
  if (value.is_discarded()) return std::nullopt;
  return std::pair{static_cast<std::uint32_t>(std::stoul(inner.substr(0, comma))), value};
}

class MessageChannel : public BridgeTest {
 protected:
  // Posts one message; the reply scripts it produced (none, or one).
  std::vector<std::string> post_message(const json& message, const Caller& caller = app_caller()) {
    return post_text(message.dump(), caller);
  }
  std::vector<std::string> post_text(const std::string& text, const Caller& caller = app_caller()) {
    std::vector<std::string> scripts;
    // Collects every script instead of keeping the last, so a double reply shows up in the size.
    // The vector is local, so this suits commands that answer before handle_message returns; the
    // save dialog test below keeps its own vector.
    bridge_.handle_message(text, caller, [&](std::string script) { scripts.push_back(script); });
    return scripts;
  }
  // A complete, valid message that tests then damage. The two callback numbers differ so that a
  // reply shows which one it went to, and 4000000001 lies above the signed 32-bit limit of
  // 2147483647, so a signed conversion would show.
  json message(std::string_view cmd, json payload, json headers = json::object()) {
    return {{"cmd", cmd},         {"callback", 4000000001u},           {"error", 17},
            {"payload", payload}, {"options", {{"headers", headers}}}, {"key", key_}};
  }
};

TEST_F(MessageChannel, WritesAListOfNumbersAndReadsBytesBackAsNumbers) {
  std::filesystem::create_directories(data_ / "docs");
  // The list spells "hi", a NUL and 0xFF: bytes that text handling could cut or reject. For a
  // write the list is the whole payload, so path and options travel as headers, the path
  // percent-encoded: "docs%2Fa%20b.json" becomes "docs/a b.json".
  const auto wrote =
      post_message(message("plugin:fs|write_text_file", json::array({104, 105, 0, 255}),
                           {{"path", "docs%2Fa%20b.json"}, {"options", R"({"baseDir":14})"}}));
  ASSERT_EQ(wrote.size(), 1u);
  EXPECT_EQ(wrote[0], "window.__larkpage.runCallback(4000000001, null)");
  EXPECT_EQ(testing::read_all(data_ / "docs" / "a b.json"), std::string("hi\0\xFF", 4));

  const auto read = post_message(message(
      "plugin:fs|read_text_file", {{"path", "docs/a b.json"}, {"options", {{"baseDir", 14}}}}));
  ASSERT_EQ(read.size(), 1u);
  EXPECT_EQ(read[0], "window.__larkpage.runCallback(4000000001, [104,105,0,255])");
}

TEST_F(MessageChannel, SendsErrorsToTheErrorCallbackAsStrings) {
  const auto replies = post_message(message(
      "plugin:fs|read_text_file", {{"path", "missing.json"}, {"options", {{"baseDir", 14}}}}));
  ASSERT_EQ(replies.size(), 1u);
  const auto parsed = parse_script(replies[0]);
  ASSERT_TRUE(parsed) << replies[0];
  // 17 is the error number set by message(), so the reply did not go to the success callback. The
  // text names the full path, not the relative one sent.
  EXPECT_EQ(parsed->first, 17u);
  EXPECT_EQ(parsed->second, "failed to open file at path: " + (data_ / "missing.json").string() +
                                " with error: No such file or directory");
}

TEST_F(MessageChannel, ChecksTheKeyAndTheCallerLikeThePost) {
  json keyless = message("plugin:fs|mkdir", {{"path", "made"}, {"options", {{"baseDir", 14}}}});
  keyless.erase("key");
  const auto refused = post_message(keyless);
  ASSERT_EQ(refused.size(), 1u);
  EXPECT_EQ(parse_script(refused[0])->second, "missing invoke key");

  const auto stranger =
      post_message(message("plugin:fs|mkdir", {{"path", "made"}, {"options", {{"baseDir", 14}}}}),
                   Caller{"https://example.com", "main"});
  ASSERT_EQ(stranger.size(), 1u);
  EXPECT_EQ(parse_script(stranger[0])->second, "Command plugin:fs|mkdir not allowed by ACL");
  EXPECT_FALSE(std::filesystem::exists(data_ / "made"));
}

TEST_F(MessageChannel, RefusesABodyThatIsNeitherBytesNorNumbers) {
  // An object, a number above 255, one below 0 and a list of strings. In [1, 256] the first
  // element is fine, so a check of the first alone would miss it.
  for (const json& payload :
       {json{{"text", "hello"}}, json::array({1, 256}), json::array({-1}), json::array({"a"})}) {
    const auto replies =
        post_message(message("plugin:fs|write_text_file", payload,
                             {{"path", "x.txt"}, {"options", R"({"baseDir":14})"}}));
    ASSERT_EQ(replies.size(), 1u);
    EXPECT_EQ(parse_script(replies[0])->second, "unexpected invoke body") << payload;
  }
  // A refusal must come before the target is created, or an empty file would stay behind.
  EXPECT_FALSE(std::filesystem::exists(data_ / "x.txt"));
}

// Both callback numbers must be usable before anything is sent. Text that is not JSON, JSON that
// is not an object, a missing error number and a negative callback number all end in silence,
// since a reply would have nowhere reliable to go.
TEST_F(MessageChannel, IgnoresTextsWithNoCallbackToAnswer) {
  json no_error = message("plugin:fs|exists", {{"path", "x"}});
  no_error.erase("error");
  json negative = message("plugin:fs|exists", {{"path", "x"}});
  negative["callback"] = -3;
  for (const std::string& text :
       {std::string("not json"), std::string("[1,2]"), no_error.dump(), negative.dump()}) {
    EXPECT_TRUE(post_text(text).empty()) << text;
  }
}

TEST_F(MessageChannel, RepliesAreSafeScriptsForAnyText) {
  // Invalid UTF-8 in an error text (a percent-decoded path): a plain JSON dump would refuse it.
  const auto refused =
      post_message(message("plugin:fs|write_text_file", json::array({1}),
                           {{"path", testing::percent_encode((outside_ / "x").string()) + "%FF"}}));
  ASSERT_EQ(refused.size(), 1u);
  const auto error = parse_script(refused[0]);
  ASSERT_TRUE(error) << refused[0];
  // The raw 0xFF cannot be carried in valid JSON, so some replacement has to appear in the text;
  // only the fixed prefix is compared.
  EXPECT_TRUE(error->second.get<std::string>().starts_with("forbidden path: ")) << error->second;

  // U+2028 in a value: it must not appear bare in the script.
  const std::string chosen = (outside_ / "line\xE2\x80\xA8sep.html").string();
  // The answer comes only with platform_.answer() below, when post_message() would already have
  // returned its local vector, so the message is sent directly and the scripts are kept here.
  std::vector<std::string> scripts;
  bridge_.handle_message(message("plugin:dialog|save", {{"options", json::object()}}).dump(),
                         app_caller(), [&](std::string script) { scripts.push_back(script); });
  platform_.answer(chosen);
  ASSERT_EQ(scripts.size(), 1u);
  // Before ECMAScript 2019 a bare U+2028 ended the line inside a string literal and broke the
  // script. In escaped form it parses back to the same path, which the last check compares.
  EXPECT_EQ(scripts[0].find("\xE2\x80\xA8"), std::string::npos) << scripts[0];
  const auto parsed = parse_script(scripts[0]);
  ASSERT_TRUE(parsed) << scripts[0];
  EXPECT_EQ(parsed->first, 4000000001u);
  EXPECT_EQ(parsed->second, chosen);
}

// ---- the bridge script --------------------------------------------------------------------

TEST(BridgeScript, FillsEachPlaceholderWithAStringLiteral) {
  testing::TableBuilder builder;
  // The key placeholder stands twice, so replacing just the first occurrence would fail. The
  // template has quotes around each placeholder and the result has a single pair, so the filled-in
  // text must not add its own.
  builder.bridge_template(
      "const KEY = \"__LARKPAGE_KEY__\";\nconst AGAIN = \"__LARKPAGE_KEY__\";\n"
      "const ENDPOINT = \"__LARKPAGE_ENDPOINT__\";\nconst OS = \"__LARKPAGE_OS__\";\n");
  // This key holds a quote, a backslash and U+2028. The expected text is compared whole: the quote
  // and the backslash gain a backslash each, and U+2028 becomes its six-character escape.
  const std::string script =
      bridge_script(builder.table(), "k\"ey\\\xE2\x80\xA8", "ipc://localhost/", "linux");
  EXPECT_EQ(script,
            "const KEY = \"k\\\"ey\\\\\\u2028\";\nconst AGAIN = \"k\\\"ey\\\\\\u2028\";\n"
            "const ENDPOINT = \"ipc://localhost/\";\nconst OS = \"linux\";\n");
}

}  // namespace
}  // namespace larkpage
