// The GTK program: one window with a web view that shows the embedded interface.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "assets.h"

namespace larkpage::gtk {

struct AppOptions {
  const AssetTable* assets = nullptr;  // the interface to serve
  std::string page = "index.html";     // the page the window opens
  std::string extra_script;            // placed at document start after the bridge (benchmarks)
  // Called once per bridge request as it arrives (benchmarks time the start-up with it).
  std::function<void(std::string_view command)> on_request;
};

// Runs the program until its last window closes. Returns the process's exit status.
int run_app(const AppOptions& options);

}  // namespace larkpage::gtk
