// The script placed in every page before its own: the message channel and the bridge object.
#pragma once

#include <string>
#include <string_view>

#include "assets.h"

namespace larkpage {

// The table's template with the key, the endpoint's base URL ("ipc://localhost/") and the OS
// name filled in as JavaScript string literals.
[[nodiscard]] std::string bridge_script(const AssetTable& table, std::string_view invoke_key,
                                        std::string_view endpoint, std::string_view os_name);

}  // namespace larkpage
