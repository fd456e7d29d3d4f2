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

// An open file or folder of the OS, closed with its owner. A close that must be reported goes
// through close().
class Fd {
 public:
  Fd() = default;
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() { reset(); }
  Fd(Fd&& other) noexcept;
  Fd& operator=(Fd&& other) noexcept;
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool valid() const { return fd_ >= 0; }
  [[nodiscard]] bool close();
  void reset();

 private:
  int fd_ = -1;
};

// Where a file command acts: a name in an open folder. Acting on the name (never following a
// link there) keeps a link swapped in after the path was resolved from leading anywhere else.
struct Place {
  Fd folder;
  std::string name;      // "." when the place is the folder itself
  bool is_root = false;  // the folder resolved below, itself
  bool chosen = false;   // in the scope only as a save-dialog answer (Scope::locate)
};

// The folder that paths are resolved below: as given, and with its links followed.
struct Root {
  std::filesystem::path given;
  std::filesystem::path canonical;
};

// Whether a link in the last component is followed (read, write) or acted on (remove, rename).
enum class Follow { kLast, kNotLast };

// Resolves `relative` (no `..` of its own) below `root`, one component at a time, each folder
// opened without following a link in its place. Links inside are followed while they stay
// below the root (an absolute one only when it names the root or a path below it). Errors:
// cross_device_link when the path leads out, too_many_symbolic_link_levels for a loop, else the
// OS's (a missing folder on the way). `make_folders` creates the missing folders on the way,
// the root included.
[[nodiscard]] Result<Place, std::error_code> resolve_beneath(const Root& root,
                                                             const std::filesystem::path& relative,
                                                             Follow follow, bool make_folders);

// The place of an absolute path whose links are already followed (a file chosen by the user).
[[nodiscard]] Result<Place, std::error_code> place_of(const std::filesystem::path& path);

// Which step of a file transfer failed: opening, or moving the bytes (closing included).
enum class FileStep { kOpen, kData };

struct FileError {
  FileStep step;
  std::error_code code;
};

// Whether anything, a dangling link included, is at the place; a failure to look counts as no.
[[nodiscard]] bool exists(const Place& at);

// Creates a folder at the place and makes its entry durable. `existing_ok`: a folder already
// there is no error.
[[nodiscard]] Result<void, std::error_code> make_folder(const Place& at, bool existing_ok);

// The whole file.
[[nodiscard]] Result<std::string, FileError> read_file(const Place& at);

enum class WriteStart { kTruncate, kAppend };
enum class Creation { kCreate, kMustExist, kCreateNew };
// How a truncating write meets an existing regular file: cut and written over, or replaced by a
// new file beside it (same mode and owner) that is renamed over it once whole, so that the name
// holds the old bytes or all the new ones. kReplace still writes in place where the folder takes
// no new file, the file's owner cannot be given to one, or the file has a second name (a hard
// link) that must see the new bytes too.
enum class Overwrite { kInPlace, kReplace };

struct WriteMode {
  WriteStart start = WriteStart::kTruncate;
  Creation creation = Creation::kCreate;
  Overwrite overwrite = Overwrite::kInPlace;
};

// Faults a test injects into the writes below: a write or rename that takes one fails with the
// chosen error, the way a full disk refuses it. The program sets none.
class WriteFaults {
 public:
  // Where the fault strikes: before the disk is touched, or when the data is made durable.
  enum class Stage { kStart, kSync };
  // The next `count` writes and renames fail with `error`; -1: every one until fail_next(0).
  void fail_next(int count, std::errc error = std::errc::no_space_on_device,
                 Stage stage = Stage::kStart);
  // Counts one write at `stage`: the error it is to fail with, or nullopt when it is to run.
  [[nodiscard]] std::optional<std::error_code> take(Stage stage);

 private:
  int remaining_ = 0;
  std::error_code error_;
  Stage stage_ = Stage::kStart;
};

// Writes `bytes` to the file and makes them durable (data synced) before answering; a failed write,
// sync or close is reported, and a file that the failed write created is removed again, as is the
// new file of a replacement. An injected fault is a failed write (FileStep::kData).
[[nodiscard]] Result<void, FileError> write_file(const Place& at, std::string_view bytes,
                                                 WriteMode mode, WriteFaults* faults = nullptr);

// Renames, replacing whatever file is at `to`, and makes the new entry durable.
[[nodiscard]] Result<void, std::error_code> rename_replace(const Place& from, const Place& to,
                                                           WriteFaults* faults = nullptr);

// Removes what is at the place (a link itself, not its target); a folder only when empty unless
// `recursive`. Errors: metadata when nothing is there, else the removal's.
struct RemoveError {
  bool metadata;
  std::error_code code;
};
[[nodiscard]] Result<void, RemoveError> remove(const Place& at, bool recursive);

}  // namespace larkpage::os
