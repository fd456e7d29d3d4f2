// What the core asks of the platform layer: the save dialog.
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace larkpage {

// What the page asked the save dialog to show.
struct SaveDialogRequest {
  std::optional<std::string> title;
  std::optional<std::string> default_path;
  std::vector<std::pair<std::string, std::vector<std::string>>> filters;  // name, extensions
};

// The user's choice; runs on the main thread.
using SaveDialogAnswer = std::function<void(std::optional<std::filesystem::path>)>;

class Platform {
 public:
  virtual ~Platform() = default;
  // Shows the save dialog modal to the window and answers later; nullopt when cancelled.
  virtual void show_save_dialog(SaveDialogRequest request, SaveDialogAnswer answer) = 0;
};

}  // namespace larkpage
