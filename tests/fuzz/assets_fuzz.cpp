// Fuzzes the asset mapping: any URL the web view may ask the page scheme for, against the
// embedded table, and the key and type functions beneath it.
#include <cstdint>
#include <string>
#include <string_view>

#include "assets.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const larkpage::AssetServer server(larkpage::embedded_assets(), "ipc://localhost",
                                            "larkpage://localhost");
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const larkpage::HttpResponse response = server.serve(text);
  if (response.status < 100 || response.status > 599) __builtin_trap();
  const std::string key = larkpage::requested_key(text);
  (void)larkpage::find_asset(larkpage::embedded_assets(), key);
  (void)larkpage::content_type(text, key);
  (void)larkpage::brotli_decompress({data, size});
  return 0;
}
