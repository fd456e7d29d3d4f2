// The embedded interface: the asset table the build generates and the server of the application
// origin, with the steps it takes (which asset a request names, its type, its bytes).
#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "http.h"
#include "result.h"

namespace larkpage {

// One file of the interface, Brotli-compressed. Keys are paths with a leading "/".
struct Asset {
  std::string_view key;
  std::span<const std::uint8_t> brotli;
};

// The table the build generates (build/gen/assets.cpp).
struct AssetTable {
  std::span<const Asset> assets;
  std::span<const std::string_view> script_hashes;  // "'sha256-…'" per script file of the table
  std::string_view bridge_script_template;          // ui/host/bridge.js with its placeholders
};

// The table compiled into this executable.
const AssetTable& embedded_assets();

// Serves the application origin from an asset table under the delivered policy.
class AssetServer {
 public:
  // `bridge_origin` is appended to connect-src; `page_origin` is sent as
  // Access-Control-Allow-Origin.
  AssetServer(const AssetTable& table, std::string bridge_origin, std::string page_origin);
  [[nodiscard]] HttpResponse serve(std::string_view url) const;
  [[nodiscard]] const std::string& policy() const;  // the delivered policy of HTML documents

 private:
  const AssetTable& table_;
  std::string policy_;
  std::string page_origin_;
};

// The key a request URL asks for before any fallback: its path without query, fragment and one
// trailing "/", percent-decoded; "/index.html" for the bare origin.
[[nodiscard]] std::string requested_key(std::string_view url);

// The asset served for `key`: the key itself, then key + ".html", key + "/index.html", and
// finally "/index.html". Null only when the table has no "/index.html".
[[nodiscard]] const Asset* find_asset(const AssetTable& table, std::string_view key);

// The type by the bytes' signature when they have one, else by the key's extension.
[[nodiscard]] std::string_view content_type(std::string_view bytes, std::string_view key);

// Decodes a whole Brotli stream.
[[nodiscard]] Result<std::string> brotli_decompress(std::span<const std::uint8_t> compressed);

}  // namespace larkpage
