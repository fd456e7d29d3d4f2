// The asset server: maps requests to embedded files and sends them under the delivered policy.
#include "assets.h"

#include <brotli/decode.h>

#include <array>
#include <memory>
#include <utility>

#include "policy.h"
#include "url.h"

namespace larkpage {
namespace {

// Used whole as the key of the bare origin and, in find_asset, as a suffix to a directory's key,
// which is why the leading slash belongs to it.
constexpr std::string_view kIndexKey = "/index.html";
constexpr std::string_view kHtmlType = "text/html";

bool starts_with_ignore_case(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equals_ignore_case(text.substr(0, prefix.size()), prefix);
}

// Skips a UTF-8 byte order mark and then white space, since either may stand before the markup. A
// document that opens with a comment or another tag is not recognised and gets its type from the
// extension.
bool looks_like_html(std::string_view bytes) {
  if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
  while (!bytes.empty() && (bytes.front() == ' ' || bytes.front() == '\t' ||
                            bytes.front() == '\n' || bytes.front() == '\r')) {
    bytes.remove_prefix(1);
  }
  return starts_with_ignore_case(bytes, "<!doctype html") ||
         starts_with_ignore_case(bytes, "<html");
}

// Returns an empty view when nothing matches, which content_type takes as the cue to try the
// extension. No prefix in the table begins another, so the order of its rows does not matter. The
// wasm prefix starts with a NUL byte and needs its explicit length: a view built from the bare
// literal would be empty and match everything.
std::string_view type_by_signature(std::string_view bytes) {
  struct Signature {
    std::string_view prefix;
    std::string_view type;
  };
  // Both font containers go out under one type, which is what the web view expects of fonts.
  static constexpr std::array<Signature, 8> kSignatures{{
      {"wOFF", "application/font-woff"},
      {"wOF2", "application/font-woff"},
      {"\x89PNG\r\n\x1A\n", "image/png"},
      {"\xFF\xD8\xFF", "image/jpeg"},
      {"GIF87a", "image/gif"},
      {"GIF89a", "image/gif"},
      {"%PDF-", "application/pdf"},
      {std::string_view("\0asm", 4), "application/wasm"},
  }};
  for (const auto& signature : kSignatures) {
    if (bytes.starts_with(signature.prefix)) return signature.type;
  }
  // RIFF is a container shared by several formats. Bytes 4 to 7 hold a size, so the format's own
  // tag starts at byte 8. The length test comes first because substr throws when its start lies
  // past the end.
  if (bytes.size() >= 12 && bytes.starts_with("RIFF") && bytes.substr(8, 4) == "WEBP") {
    return "image/webp";
  }
  if (looks_like_html(bytes)) return kHtmlType;
  return {};
}

std::string_view type_by_extension(std::string_view key) {
  const auto slash = key.rfind('/');
  const auto dot = key.rfind('.');
  // A dot before the last slash belongs to a directory name: in "/v1.2/readme" the dot is at 3 and
  // the slash at 5, so the key has no extension.
  if (dot == std::string_view::npos || (slash != std::string_view::npos && dot < slash)) {
    return "application/octet-stream";
  }
  const std::string_view extension = key.substr(dot + 1);
  struct Mapping {
    std::string_view extension;
    std::string_view type;
  };
  static constexpr std::array<Mapping, 18> kTypes{{
      {"html", kHtmlType},
      {"htm", kHtmlType},
      {"js", "text/javascript"},
      {"mjs", "text/javascript"},
      {"css", "text/css"},
      {"json", "application/json"},
      {"map", "application/json"},
      {"svg", "image/svg+xml"},
      {"png", "image/png"},
      {"jpg", "image/jpeg"},
      {"jpeg", "image/jpeg"},
      {"gif", "image/gif"},
      {"webp", "image/webp"},
      {"ico", "image/x-icon"},
      {"woff", "application/font-woff"},
      {"woff2", "application/font-woff"},
      {"txt", "text/plain"},
      {"wasm", "application/wasm"},
  }};
  for (const auto& mapping : kTypes) {
    if (equals_ignore_case(mapping.extension, extension)) return mapping.type;
  }
  return "application/octet-stream";
}

// Compares keys exactly, case included, and scans the table from the start; a request that falls
// through to the index page costs four scans. The result points into the table's own storage.
const Asset* lookup(const AssetTable& table, std::string_view key) {
  for (const Asset& asset : table.assets) {
    if (asset.key == key) return &asset;
  }
  return nullptr;
}

HttpResponse plain(int status, std::string text) {
  HttpResponse response;
  response.status = status;
  response.headers = {{"Content-Type", "text/plain; charset=utf-8"}};
  response.body = std::move(text);
  return response;
}

// Frees the decoder on each way out of brotli_decompress, the failures included.
struct DecoderDeleter {
  void operator()(BrotliDecoderState* state) const { BrotliDecoderDestroyInstance(state); }
};

}  // namespace

std::string requested_key(std::string_view url) {
  std::string_view path = url_path(url);
  // Runs before decoding, so only a literal slash is dropped and an encoded one at the end stays.
  // "/docs/" becomes "/docs", and "/" becomes empty, which selects the index page below.
  if (path.ends_with('/')) path.remove_suffix(1);
  std::string key = percent_decode(path);
  if (key.empty()) return std::string(kIndexKey);
  if (key.front() != '/') key.insert(key.begin(), '/');
  return key;
}

const Asset* find_asset(const AssetTable& table, std::string_view key) {
  if (const Asset* found = lookup(table, key)) return found;
  std::string candidate(key);
  candidate += ".html";
  if (const Asset* found = lookup(table, candidate)) return found;
  // Cuts ".html" off again to reuse the buffer: "/docs.html" goes back to "/docs" and then becomes
  // "/docs/index.html".
  candidate.resize(key.size());
  candidate += kIndexKey;
  if (const Asset* found = lookup(table, candidate)) return found;
  // An unknown path therefore gets the index page, not an error; the 404 in serve needs a table
  // without that page.
  return lookup(table, kIndexKey);
}

std::string_view content_type(std::string_view bytes, std::string_view key) {
  // The bytes win over the name: a PNG stored under a ".txt" key goes out as image/png.
  if (const std::string_view type = type_by_signature(bytes); !type.empty()) return type;
  return type_by_extension(key);
}

Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed) {
  std::unique_ptr<BrotliDecoderState, DecoderDeleter> decoder(
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr));
  if (!decoder) return fail("cannot create a Brotli decoder");
  std::string out;
  // A first guess at the decoded size: 10,000 compressed bytes get 41,024. The added 1024 keeps
  // the buffer from being empty for empty input, where doubling would never make it grow.
  out.resize(compressed.size() * 4 + 1024);
  std::size_t available_in = compressed.size();
  const std::uint8_t* next_in = compressed.data();
  std::size_t used = 0;
  for (;;) {
    // Space and pointer are worked out anew each round, because the resize below may move the
    // string's storage.
    std::size_t available_out = out.size() - used;
    auto* next_out = reinterpret_cast<std::uint8_t*>(out.data() + used);
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, &next_out, nullptr);
    used = out.size() - available_out;
    if (result == BROTLI_DECODER_RESULT_SUCCESS) break;
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) {
      // The decoder keeps its state, and `next_in` and `available_in` keep their place, so
      // decoding goes on where it stopped, after the first `used` bytes.
      out.resize(out.size() * 2);
      continue;
    }
    // The whole input was offered in the first call, so a wish for more means that the stream ends
    // early.
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_INPUT) return fail("truncated Brotli stream");
    return fail(std::string("corrupt Brotli stream: ") +
                BrotliDecoderErrorString(BrotliDecoderGetErrorCode(decoder.get())));
  }
  out.resize(used);
  return out;
}

// Keeps a reference to the table, which must outlive the server. The policy is put together once,
// with the bridge origin and the script hashes but without nonces; serve adds those per response.
AssetServer::AssetServer(const AssetTable& table, std::string bridge_origin,
                         std::string page_origin)
    : table_(table),
      policy_(deliver_policy(configured_policy(bridge_origin), {{}, table.script_hashes}, {})),
      page_origin_(std::move(page_origin)) {}

const std::string& AssetServer::policy() const { return policy_; }

HttpResponse AssetServer::serve(std::string_view url) const {
  const std::string key = requested_key(url);
  const Asset* asset = find_asset(table_, key);
  if (asset == nullptr) return plain(404, "no asset for " + key);
  auto bytes = brotli_decompress(asset->brotli);
  if (!bytes) return plain(500, std::string(asset->key) + ": " + bytes.error());
  std::string body = std::move(bytes).value();

  HttpResponse response;
  // Uses the key of the asset found, not the one requested: "/docs" has no extension, while the
  // "/docs.html" it resolves to has one.
  const std::string_view type = content_type(body, asset->key);
  response.headers.emplace_back("Content-Type", type);
  // A document recognised as HTML by its bytes gets the policy too: no page may run without it.
  if (asset->key.ends_with(".html") || type == kHtmlType) {
    // Both calls work on `body`, so they must come before it is moved into the response. The
    // nonces they return go into this response's header only; `policy_` stays as it was for the
    // next request.
    auto script_nonces = replace_nonce_placeholders(body, kScriptNoncePlaceholder);
    auto style_nonces = replace_nonce_placeholders(body, kStyleNoncePlaceholder);
    if (!script_nonces) return plain(500, script_nonces.error());
    if (!style_nonces) return plain(500, style_nonces.error());
    if (script_nonces->empty() && style_nonces->empty()) {
      response.headers.emplace_back("Content-Security-Policy", policy_);
    } else {
      // The hashes are in policy_ already; source order within a directive does not matter.
      response.headers.emplace_back(
          "Content-Security-Policy",
          deliver_policy(policy_, {*script_nonces, {}}, {*style_nonces, {}}));
    }
  }
  response.headers.emplace_back("Access-Control-Allow-Origin", page_origin_);
  response.body = std::move(body);
  return response;
}

}  // namespace larkpage
