// Serving the embedded interface: mapping, types, the delivered policy and decompression.
#include "assets.h"

#include <gtest/gtest.h>

#include <random>
#include <regex>

#include "support.h"

namespace larkpage {
namespace {

using testing::brotli;
using testing::header;
using testing::TableBuilder;

constexpr std::string_view kIndex =
    "<!doctype html><html><body><div id=\"app\"></div></body></html>";
// The length is given because the literal holds NUL bytes, at which a plain conversion from a C
// string would stop: 4 signature letters, 4 bytes and "font2" make 13.
constexpr std::string_view kWoff2 = std::string_view("wOF2\0\1\0\0font2", 13);
constexpr std::string_view kWoff = std::string_view("wOFF\0\1\0\0font1", 13);
// The whole policy expected for the fixture's table: the four hashes stand in the order the
// constructor adds them, and the last source is the bridge origin passed by server().
constexpr std::string_view kPolicy =
    "default-src 'self'; script-src 'self' 'sha256-AAA=' 'sha256-BBB=' 'sha256-CCC=' "
    "'sha256-DDD='; style-src 'self' 'unsafe-inline'; font-src 'self' data:; "
    "img-src 'self' data: blob:; connect-src 'self' ipc: ipc://localhost";

// A small interface shaped like the real one: a document, four scripts, a stylesheet, fonts.
class Assets : public ::testing::Test {
 protected:
  // Names are chosen to exercise the lookup: /about.html and /guide/index.html can be asked for
  // without their endings, /notes.txt holds HTML under a text name, and "a b.json" needs
  // percent-decoding. Every body differs, so a body tells which asset was served.
  Assets() {
    builder_.add("/index.html", kIndex)
        .add("/about.html", "<!doctype html>about")
        .add("/guide/index.html", "<!doctype html>guide")
        .add("/notes.txt", "<!DOCTYPE html>a document under another name")
        .add("/assets/index-abc.js", "console.log('main')")
        .add("/assets/core-abc.js", "export const core = 1;")
        .add("/assets/dist-js-abc.js", "export const fs = 1;")
        .add("/assets/dist-js-def.js", "export const dialog = 1;")
        .add("/assets/index-abc.css", "body{margin:0}")
        .add("/assets/a b.json", "{\"spaced\":true}")
        .add("/assets/newsreader-latin-400-normal-abc.woff2", kWoff2)
        .add("/assets/newsreader-latin-400-normal-abc.woff", kWoff)
        .hash("'sha256-AAA='")
        .hash("'sha256-BBB='")
        .hash("'sha256-CCC='")
        .hash("'sha256-DDD='");
  }

  // Builds a server from the table as it stands now, so a test that adds assets does so before
  // calling this. The first origin ends up in connect-src, the second in
  // Access-Control-Allow-Origin.
  AssetServer server() {
    return AssetServer(builder_.table(), "ipc://localhost", "larkpage://localhost");
  }

  TableBuilder builder_;
};

struct MappingCase {
  const char* name;
  const char* url;
  std::string_view body;  // identifies the asset served
  const char* type;
  bool has_policy;
};

// Assets already derives from ::testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would bring a second Test base.
class Mapping : public Assets, public ::testing::WithParamInterface<MappingCase> {};

TEST_P(Mapping, ServesTheAssetWithItsTypeAndPolicy) {
  const MappingCase& c = GetParam();
  const HttpResponse response = server().serve(c.url);
  EXPECT_EQ(response.status, 200);
  EXPECT_EQ(response.body, c.body);
  EXPECT_EQ(header(response.headers, "Content-Type"), c.type);
  EXPECT_EQ(header(response.headers, "Access-Control-Allow-Origin"), "larkpage://localhost");
  const auto policy = header(response.headers, "Content-Security-Policy");
  if (c.has_policy) {
    EXPECT_EQ(policy, kPolicy);
  } else {
    EXPECT_EQ(policy, std::nullopt);
  }
}

constexpr std::string_view kFontFile = "/assets/newsreader-latin-400-normal-abc";

// An unknown path gets the index with status 200 rather than a 404, even when it ends in .js.
// Queries and fragments play no part in the lookup: "index-abc.css?x=/y#z" finds the stylesheet
// although its query holds a slash.
INSTANTIATE_TEST_SUITE_P(
    Table, Mapping,
    ::testing::Values(
        MappingCase{"Root", "larkpage://localhost/", kIndex, "text/html", true},
        MappingCase{"BareOrigin", "larkpage://localhost", kIndex, "text/html", true},
        MappingCase{"IndexWithoutExtension", "larkpage://localhost/index", kIndex, "text/html",
                    true},
        MappingCase{"PageWithoutExtension", "larkpage://localhost/about", "<!doctype html>about",
                    "text/html", true},
        MappingCase{"FolderIndex", "larkpage://localhost/guide", "<!doctype html>guide",
                    "text/html", true},
        MappingCase{"FolderIndexTrailingSlash", "larkpage://localhost/guide/",
                    "<!doctype html>guide", "text/html", true},
        MappingCase{"UnknownPath", "larkpage://localhost/projects/main", kIndex, "text/html", true},
        MappingCase{"UnknownPathWithExtension", "larkpage://localhost/assets/gone-123.js", kIndex,
                    "text/html", true},
        MappingCase{"Script", "larkpage://localhost/assets/index-abc.js", "console.log('main')",
                    "text/javascript", false},
        MappingCase{"ScriptWithQuery", "larkpage://localhost/assets/index-abc.js?v=2",
                    "console.log('main')", "text/javascript", false},
        MappingCase{"ScriptWithFragment", "larkpage://localhost/assets/index-abc.js#top",
                    "console.log('main')", "text/javascript", false},
        MappingCase{"StylesheetWithQueryAndFragment",
                    "larkpage://localhost/assets/index-abc.css?x=/y#z", "body{margin:0}",
                    "text/css", false},
        MappingCase{"Woff2", "larkpage://localhost/assets/newsreader-latin-400-normal-abc.woff2",
                    kWoff2, "application/font-woff", false},
        MappingCase{"Woff", "larkpage://localhost/assets/newsreader-latin-400-normal-abc.woff",
                    kWoff, "application/font-woff", false},
        MappingCase{"PercentEncoded", "larkpage://localhost/assets/a%20b.json", "{\"spaced\":true}",
                    "application/json", false},
        MappingCase{"LoopbackOrigin", "http://127.0.0.1:4100/about?next=/guide",
                    "<!doctype html>about", "text/html", true},
        // A document is a document by its bytes too: it never goes out without the policy.
        MappingCase{"HtmlUnderAnotherName", "larkpage://localhost/notes.txt",
                    "<!DOCTYPE html>a document under another name", "text/html", true}),
    [](const auto& info) { return std::string(info.param.name); });

struct TypeCase {
  const char* name;
  std::string_view bytes;
  const char* key;
  const char* type;
};

class ContentType : public ::testing::TestWithParam<TypeCase> {};

TEST_P(ContentType, ComesFromTheSignatureThenTheExtension) {
  const TypeCase& c = GetParam();
  EXPECT_EQ(content_type(c.bytes, c.key), c.type);
}

// Where bytes and name disagree the bytes win: a WOFF2 signature under /f.js is still a font. The
// HTML case has a byte order mark and two spaces before a doctype in capitals, and "/v1.2/readme"
// checks that a dot in a folder name is not read as an extension.
INSTANTIATE_TEST_SUITE_P(
    Table, ContentType,
    ::testing::Values(
        TypeCase{"Woff2BySignature", kWoff2, "/f.bin", "application/font-woff"},
        TypeCase{"WoffBySignature", kWoff, "/f", "application/font-woff"},
        TypeCase{"SignatureBeatsExtension", kWoff2, "/f.js", "application/font-woff"},
        TypeCase{"HtmlBySignature", "\xEF\xBB\xBF  <!DOCTYPE HTML><p>", "/page", "text/html"},
        TypeCase{"HtmlByExtension", "plain words", "/page.html", "text/html"},
        TypeCase{"Script", "export {}", "/m.js", "text/javascript"},
        TypeCase{"ModuleScript", "export {}", "/m.mjs", "text/javascript"},
        TypeCase{"Stylesheet", "body{}", "/s.css", "text/css"},
        TypeCase{"Png", "\x89PNG\r\n\x1A\n....", "/icon", "image/png"},
        TypeCase{"UnknownExtension", "{}", "/data.xyz", "application/octet-stream"},
        TypeCase{"DotOnlyInFolder", "text", "/v1.2/readme", "application/octet-stream"}),
    [](const auto& info) { return std::string(info.param.name); });

// No asset in the fixture holds a nonce placeholder, and policy() is asked without serving a page,
// so only the fixed part is seen.
TEST_F(Assets, PolicyHasEachScriptHashAndTheBridgeOriginButNoNonce) {
  const std::string policy = server().policy();
  EXPECT_EQ(policy, kPolicy);
  EXPECT_EQ(policy.find("nonce"), std::string::npos);
}

TEST_F(Assets, PolicyNamesTheBridgeOriginItIsGiven) {
  const AssetServer loopback(builder_.table(), "http://127.0.0.1:4100", "http://127.0.0.1:4100");
  EXPECT_TRUE(loopback.policy().ends_with("; connect-src 'self' ipc: http://127.0.0.1:4100"))
      << loopback.policy();
}

TEST_F(Assets, NoncePlaceholdersBecomeFreshNumbersNamedInThePolicy) {
  builder_.add("/nonce.html",
               "<script nonce=\"__LARKPAGE_SCRIPT_NONCE__\"></script>"
               "<script nonce=\"__LARKPAGE_SCRIPT_NONCE__\"></script>");
  // One server answers both requests, so a difference between the replies comes from serving and
  // not from building a new server. The asset is added first, as server() reads the table at this
  // point.
  const AssetServer nonce_server = server();
  const HttpResponse first = nonce_server.serve("larkpage://localhost/nonce.html");
  const HttpResponse second = nonce_server.serve("larkpage://localhost/nonce.html");

  const std::regex number("nonce=\"([0-9]+)\"");
  std::vector<std::string> numbers;
  for (auto it = std::sregex_iterator(first.body.begin(), first.body.end(), number);
       it != std::sregex_iterator(); ++it) {
    // Group 1 is the number without its quotes and attribute name. An unfilled placeholder does
    // not match, being letters rather than digits.
    numbers.push_back((*it)[1]);
  }
  ASSERT_EQ(numbers.size(), 2u) << first.body;
  EXPECT_NE(numbers[0], numbers[1]);
  EXPECT_NE(first.body, second.body);

  const std::string policy = header(first.headers, "Content-Security-Policy").value();
  // The nonces follow the hashes in the order their tags appear in the page; the closing ";" shows
  // that no third one was added.
  EXPECT_NE(policy.find("script-src 'self' 'sha256-AAA=' 'sha256-BBB=' 'sha256-CCC=' "
                        "'sha256-DDD=' 'nonce-" +
                        numbers[0] + "' 'nonce-" + numbers[1] + "';"),
            std::string::npos)
      << policy;
  // Style sources must stay without a nonce: once a nonce or hash is listed there, browsers ignore
  // 'unsafe-inline' and inline styles stop working.
  EXPECT_NE(policy.find("style-src 'self' 'unsafe-inline';"), std::string::npos) << policy;
}

TEST_F(Assets, DecompressesAssetsMuchLargerThanTheirCompressedForm) {
  // Highly compressible and large, so the output buffer has to grow many times.
  std::string big;
  // The fixed seed gives the same text on each run. A line is 10 bytes, so the loop ends after
  // 300,000 lines at exactly 3,000,000 bytes.
  std::mt19937 random(7);
  while (big.size() < 3'000'000) big += "chapter " + std::to_string(random() % 10) + "\n";
  builder_.add("/assets/big.js", big);
  const HttpResponse response = server().serve("larkpage://localhost/assets/big.js");
  EXPECT_EQ(response.status, 200);
  // EXPECT_TRUE with the sizes, because EXPECT_EQ would print both 3 MB texts on a mismatch.
  EXPECT_TRUE(response.body == big) << "sizes " << response.body.size() << " vs " << big.size();
}

TEST_F(Assets, ABrokenAssetIsAnErrorNotAPage) {
  std::vector<std::uint8_t> truncated = brotli("console.log('a whole script')");
  // Half a valid stream ends before its data does. add_compressed takes the bytes in place of a
  // compressed text, so both broken forms reach the decoder.
  truncated.resize(truncated.size() / 2);
  builder_.add_compressed("/assets/broken.js", truncated);
  builder_.add_compressed("/assets/garbage.js", {0xFF, 0xFF, 0xFF, 0xFF});
  // The keys exist, so the index fallback for unknown paths must not hide the failure: a script
  // tag would otherwise receive HTML with status 200.
  EXPECT_EQ(server().serve("larkpage://localhost/assets/broken.js").status, 500);
  EXPECT_EQ(server().serve("larkpage://localhost/assets/garbage.js").status, 500);
}

}  // namespace
}  // namespace larkpage
