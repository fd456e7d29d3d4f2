// The paths the file service may touch: the application-data folder and everything below it,
// and the files chosen in a save dialog during this run.
#pragma once

#include <filesystem>
#include <optional>
#include <string_view>
#include <vector>

#include "os.h"
#include "result.h"

namespace larkpage {

// The folder a relative path is taken from: none (the path is absolute) or application data.
enum class BaseDir { kNone, kAppData };

// The number the page names the application-data folder by; no other folder is offered.
inline constexpr int kAppDataBaseDirNumber = 14;

inline constexpr std::string_view kTraversalError =
    "cannot traverse directory, rewrite the path without the use of `../`";

// True when a component of `path` is "..": such paths are refused even when they end inside.
[[nodiscard]] bool has_parent_component(std::string_view path);

// Why a path has no place: outside the scope (the text "forbidden path: <path>"), or the OS's
// error on the way (a missing folder), which the command reports in its own words.
struct PlaceError {
  bool forbidden;
  std::error_code code;
};

class Scope {
 public:
  // `app_data` need not exist yet.
  explicit Scope(std::filesystem::path app_data);

  // `path` joined to its base folder; a relative path without base is taken from the working
  // folder, so the result is always absolute.
  [[nodiscard]] std::filesystem::path join(std::string_view path, BaseDir base) const;

  // Where a command on `joined` acts, when the scope allows it. A path in the folder is resolved
  // below the folder's open descriptor, so that a link swapped in after the check cannot lead
  // the command outside. `make_folders`: folders missing on the way are created. A file in the
  // scope only as a save-dialog answer is marked os::Place::chosen.
  [[nodiscard]] Result<os::Place, PlaceError> locate(const std::filesystem::path& joined,
                                                     os::Follow follow,
                                                     bool make_folders = false) const;

  // Adds one file (a save-dialog answer) until the process ends. Fails, adding nothing, when the
  // file's links cannot be followed (a loop, a folder that may not be read).
  [[nodiscard]] Status allow_file(const std::filesystem::path& file);

 private:
  [[nodiscard]] std::filesystem::path resolved_root() const;

  std::filesystem::path root_;
  // Cached once the folder exists; before that it is resolved on every check.
  mutable std::optional<std::filesystem::path> resolved_root_;
  std::vector<std::filesystem::path> files_;
};

}  // namespace larkpage
