// The small OS layer of the core: random bytes, per-user folders, files and paths. The only unit
// that calls POSIX, so that a Windows build replaces this one file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "result.h"

namespace larkpage::os {

// Fills `out` from the kernel's cryptographic random source.
[[nodiscard]] Result<void, std::error_code> random_bytes(std::span<std::uint8_t> out);

// XDG_DATA_HOME, else ~/.local/share; XDG_STATE_HOME, else ~/.local/state (as GLib decides).
[[nodiscard]] std::filesystem::path user_data_home();
[[nodiscard]] std::filesystem::path user_state_home();

// `path` (absolute) with every symbolic link followed, also where the path does not exist yet:
// the deepest existing part is made canonical (a dangling link is followed to its target) and
// the rest appended. Used so that a not-yet-existing path cannot escape through a link.
[[nodiscard]] Result<std::filesystem::path, std::error_code> resolve_links(
    const std::filesystem::path& path);

// Which step of a file transfer failed: opening, or moving the bytes (closing included).
enum class FileStep { kOpen, kData };

struct FileError {
  FileStep step;
  std::error_code code;
};

// The whole file.
[[nodiscard]] Result<std::string, FileError> read_file(const std::filesystem::path& path);

enum class WriteStart { kTruncate, kAppend };
enum class Creation { kCreate, kMustExist, kCreateNew };

struct WriteMode {
  WriteStart start = WriteStart::kTruncate;
  Creation creation = Creation::kCreate;
};

// Faults a test injects into the writes below: a write or rename that takes one fails with the
// chosen error before it touches the disk, the way a full disk refuses it. The program sets none.
class WriteFaults {
 public:
  // The next `count` writes and renames fail with `error`; -1: every one until fail_next(0).
  void fail_next(int count, std::errc error = std::errc::no_space_on_device);
  // Counts one write: the error it is to fail with, or nullopt when it is to run.
  [[nodiscard]] std::optional<std::error_code> take();

 private:
  int remaining_ = 0;
  std::error_code error_;
};

// Writes `bytes` to the file; a failed write or close is reported. An injected fault is reported
// as a failed write (FileStep::kData).
[[nodiscard]] Result<void, FileError> write_file(const std::filesystem::path& path,
                                                 std::string_view bytes, WriteMode mode,
                                                 WriteFaults* faults = nullptr);

// Renames, replacing whatever file is at `to`.
[[nodiscard]] Result<void, std::error_code> rename_replace(const std::filesystem::path& from,
                                                           const std::filesystem::path& to,
                                                           WriteFaults* faults = nullptr);

}  // namespace larkpage::os
