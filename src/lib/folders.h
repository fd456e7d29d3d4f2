// The program's two per-user folders, named by the application identifier.
#pragma once

#include <filesystem>

namespace larkpage {

// XDG data home joined with the application identifier: the fs scope's root.
[[nodiscard]] std::filesystem::path app_data_dir();
// XDG state home joined with the application identifier, then "webview": the web view's profile.
[[nodiscard]] std::filesystem::path webview_data_dir();

}  // namespace larkpage
