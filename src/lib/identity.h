// Who the program is: its name, version, application identifier and the one window's label.
#pragma once

#include <string_view>

namespace larkpage {

inline constexpr std::string_view kProductName = "Larkpage";
inline constexpr std::string_view kVersion = "0.2.0";
inline constexpr std::string_view kAppId = "com.cobaltreedhq.writer";
inline constexpr std::string_view kWindowLabel = "main";

}  // namespace larkpage
