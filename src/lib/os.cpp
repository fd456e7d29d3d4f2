// POSIX implementation of the OS layer.
#include "os.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <utility>
#include <vector>

namespace larkpage::os {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }

// GLib's home: $HOME when set and not empty, else the password database.
fs::path home_dir() {
  if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') return home;
  std::vector<char> buffer(16384);
  passwd entry{};
  passwd* found = nullptr;
  if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found &&
      found->pw_dir) {
    return found->pw_dir;
  }
  return "/";
}

fs::path xdg_dir(const char* variable, const char* fallback) {
  if (const char* dir = std::getenv(variable); dir != nullptr && *dir != '\0') return dir;
  return home_dir() / fallback;
}

bool means_absent(const std::error_code& code) {
  return code == std::errc::no_such_file_or_directory || code == std::errc::not_a_directory;
}

constexpr int kMaxLinkDepth = 40;  // as the kernel allows

Result<fs::path, std::error_code> resolve(const fs::path& path, int depth) {
  if (depth > kMaxLinkDepth)
    return fail_with(std::make_error_code(std::errc::too_many_symbolic_link_levels));
  std::error_code ec;
  fs::path whole = fs::canonical(path, ec);
  if (!ec) return whole;

  // Walk down to the deepest part that exists without following its last component.
  fs::path existing = path.root_path();
  auto part = path.begin();
  if (path.has_root_path()) ++part;
  for (; part != path.end(); ++part) {
    if (part->empty()) continue;
    fs::path next = existing / *part;
    const fs::file_status status = fs::symlink_status(next, ec);
    if (ec && !means_absent(ec)) return fail_with(ec);
    if (!fs::exists(status)) break;
    existing = std::move(next);
  }
  fs::path rest;
  for (; part != path.end(); ++part) rest /= *part;

  if (fs::is_symlink(fs::symlink_status(existing, ec))) {
    const fs::path target = fs::read_symlink(existing, ec);
    if (ec) return fail_with(ec);
    const fs::path joined = target.is_absolute() ? target : existing.parent_path() / target;
    return resolve((rest.empty() ? joined : joined / rest).lexically_normal(), depth + 1);
  }
  fs::path base = fs::canonical(existing, ec);
  if (ec) return fail_with(ec);
  return rest.empty() ? base : (base / rest).lexically_normal();
}

}  // namespace

Result<void, std::error_code> random_bytes(std::span<std::uint8_t> out) {
  std::size_t done = 0;
  while (done < out.size()) {
    const ssize_t n = ::getrandom(out.data() + done, out.size() - done, 0);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_with(last_error());
    }
    done += static_cast<std::size_t>(n);
  }
  return {};
}

fs::path user_data_home() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }
fs::path user_state_home() { return xdg_dir("XDG_STATE_HOME", ".local/state"); }

Result<fs::path, std::error_code> resolve_links(const fs::path& path) {
  return resolve(path.lexically_normal(), 0);
}

Fd::Fd(Fd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Fd& Fd::operator=(Fd&& other) noexcept {
  if (this != &other) {
    reset();
    fd_ = std::exchange(other.fd_, -1);
  }
  return *this;
}

bool Fd::close() { return ::close(std::exchange(fd_, -1)) == 0; }

void Fd::reset() {
  if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

namespace {

std::error_code code_of(std::errc error) { return std::make_error_code(error); }

Fd open_folder(int at, const char* name, int extra = 0) {
  return Fd(::openat(at, name, O_RDONLY | O_DIRECTORY | O_CLOEXEC | extra));
}

// The parts of a path worth walking: no empty or "." parts.
void push_parts(std::deque<std::string>& into, const fs::path& path) {
  std::deque<std::string> parts;
  for (const fs::path& part : path.relative_path()) {
    if (!part.empty() && part != ".") parts.push_back(part.string());
  }
  into.insert(into.begin(), parts.begin(), parts.end());
}

// `path` below `root` as a relative path ("" for the root itself), or nullopt.
std::optional<fs::path> below(const fs::path& path, const fs::path& root) {
  auto part = path.begin();
  for (const fs::path& want : root) {
    if (want.empty()) continue;
    while (part != path.end() && part->empty()) ++part;
    if (part == path.end() || *part != want) return std::nullopt;
    ++part;
  }
  fs::path rest;
  for (; part != path.end(); ++part) rest /= *part;
  return rest;
}

Result<std::string, std::error_code> read_link(int at, const std::string& name) {
  std::string target(256, '\0');
  for (;;) {
    const ssize_t n = ::readlinkat(at, name.c_str(), target.data(), target.size());
    if (n < 0) return fail_with(last_error());
    if (static_cast<std::size_t>(n) < target.size()) {
      target.resize(static_cast<std::size_t>(n));
      return target;
    }
    target.resize(target.size() * 2);
  }
}

// Syncs a folder's entries (a created, renamed or removed name in it).
bool sync_folder(const Fd& folder) { return ::fsync(folder.get()) == 0; }

}  // namespace

Result<Place, std::error_code> resolve_beneath(const Root& root, const fs::path& relative,
                                               Follow follow, bool make_folders) {
  std::vector<Fd> folders;
  folders.push_back(open_folder(AT_FDCWD, root.canonical.c_str()));
  if (!folders.back().valid()) {
    if (!(make_folders && errno == ENOENT)) return fail_with(last_error());
    // A fresh machine: the folder itself is made first (its own path is not the page's).
    std::error_code ec;
    fs::create_directories(root.canonical, ec);
    if (ec) return fail_with(ec);
    folders.back() = open_folder(AT_FDCWD, root.canonical.c_str());
    if (!folders.back().valid()) return fail_with(last_error());
  }
  std::deque<std::string> pending;
  push_parts(pending, relative);
  int links = 0;
  while (!pending.empty()) {
    std::string name = std::move(pending.front());
    pending.pop_front();
    if (name == "..") {
      if (folders.size() == 1) return fail_with(code_of(std::errc::cross_device_link));
      folders.pop_back();
      continue;
    }
    const bool last = pending.empty();
    const int at = folders.back().get();
    struct stat info {};
    if (::fstatat(at, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
      if (errno != ENOENT) return fail_with(last_error());
      if (last) return Place{std::move(folders.back()), std::move(name)};
      if (!make_folders) return fail_with(last_error());
      if (::mkdirat(at, name.c_str(), 0777) != 0 && errno != EEXIST) return fail_with(last_error());
      if (!sync_folder(folders.back())) return fail_with(last_error());
      pending.push_front(std::move(name));  // looked at again: it may have been anything since
      continue;
    }
    if (S_ISLNK(info.st_mode) && (!last || follow == Follow::kLast)) {
      if (++links > kMaxLinkDepth)
        return fail_with(code_of(std::errc::too_many_symbolic_link_levels));
      LARKPAGE_TRY(text, read_link(at, name));
      const fs::path target(*text);
      if (target.is_absolute()) {
        std::optional<fs::path> inside = below(target.lexically_normal(), root.canonical);
        if (!inside) inside = below(target.lexically_normal(), root.given);
        // A `..` left after normalising climbs above the root.
        if (!inside || (!inside->empty() && *inside->begin() == "..")) {
          return fail_with(code_of(std::errc::cross_device_link));
        }
        folders.resize(1);
        push_parts(pending, *inside);
      } else {
        push_parts(pending, target);
      }
      continue;
    }
    if (last) return Place{std::move(folders.back()), std::move(name)};
    if (!S_ISDIR(info.st_mode)) return fail_with(code_of(std::errc::not_a_directory));
    Fd next = open_folder(at, name.c_str(), O_NOFOLLOW);
    if (!next.valid()) {
      if (errno != ELOOP && errno != ENOTDIR) return fail_with(last_error());
      // Swapped for a link (or a file) since it was looked at: look again.
      if (++links > kMaxLinkDepth)
        return fail_with(code_of(std::errc::too_many_symbolic_link_levels));
      pending.push_front(std::move(name));
      continue;
    }
    folders.push_back(std::move(next));
  }
  const bool is_root = folders.size() == 1;
  return Place{std::move(folders.back()), ".", is_root};
}

Result<Place, std::error_code> place_of(const fs::path& path) {
  Fd folder = open_folder(AT_FDCWD, path.parent_path().c_str());
  if (!folder.valid()) return fail_with(last_error());
  return Place{std::move(folder), path.filename().string()};
}

bool exists(const Place& at) {
  struct stat info {};
  return ::fstatat(at.folder.get(), at.name.c_str(), &info, AT_SYMLINK_NOFOLLOW) == 0;
}

Result<void, std::error_code> make_folder(const Place& at, bool existing_ok) {
  if (::mkdirat(at.folder.get(), at.name.c_str(), 0777) != 0) {
    const std::error_code error = last_error();
    struct stat info {};
    if (!(existing_ok && errno == EEXIST &&
          ::fstatat(at.folder.get(), at.name.c_str(), &info, 0) == 0 && S_ISDIR(info.st_mode))) {
      return fail_with(error);
    }
    return {};
  }
  if (!sync_folder(at.folder)) return fail_with(last_error());
  return {};
}

Result<std::string, FileError> read_file(const Place& at) {
  Fd fd(::openat(at.folder.get(), at.name.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW));
  if (fd.get() < 0) return fail_with(FileError{FileStep::kOpen, last_error()});
  std::string bytes;
  struct stat info {};
  if (::fstat(fd.get(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size > 0) {
    // One byte more than the file, so that finding its end needs no second, larger buffer.
    bytes.resize(static_cast<std::size_t>(info.st_size) + 1);
  } else {
    bytes.resize(4096);
  }
  std::size_t used = 0;
  for (;;) {
    if (used == bytes.size()) bytes.resize(bytes.size() * 2);
    const ssize_t n = ::read(fd.get(), bytes.data() + used, bytes.size() - used);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_with(FileError{FileStep::kData, last_error()});
    }
    if (n == 0) break;
    used += static_cast<std::size_t>(n);
  }
  bytes.resize(used);
  return bytes;
}

void WriteFaults::fail_next(int count, std::errc error, Stage stage) {
  remaining_ = count;
  error_ = std::make_error_code(error);
  stage_ = stage;
}

std::optional<std::error_code> WriteFaults::take(Stage stage) {
  if (remaining_ == 0 || stage != stage_) return std::nullopt;
  if (remaining_ > 0) --remaining_;
  return error_;
}

namespace {

std::optional<std::error_code> fault(WriteFaults* faults, WriteFaults::Stage stage) {
  return faults == nullptr ? std::nullopt : faults->take(stage);
}

// Data to the disk. fdatasync skips only timestamps, which no reader of ours needs.
std::optional<std::error_code> sync_data(const Fd& fd, WriteFaults* faults) {
  if (auto injected = fault(faults, WriteFaults::Stage::kSync)) return injected;
  if (::fdatasync(fd.get()) != 0) return last_error();
  return std::nullopt;
}

bool same_folder(const Fd& a, const Fd& b) {
  struct stat x {
  }, y{};
  return ::fstat(a.get(), &x) == 0 && ::fstat(b.get(), &y) == 0 && x.st_dev == y.st_dev &&
         x.st_ino == y.st_ino;
}

Result<void, std::error_code> remove_tree(int at, const std::string& name) {
  Fd folder = open_folder(at, name.c_str(), O_NOFOLLOW);
  if (!folder.valid()) {
    if (errno != ENOTDIR && errno != ELOOP) return fail_with(last_error());
    if (::unlinkat(at, name.c_str(), 0) != 0) return fail_with(last_error());
    return {};
  }
  DIR* listing = ::fdopendir(::dup(folder.get()));
  if (listing == nullptr) return fail_with(last_error());
  std::vector<std::string> names;
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view entry_name = entry->d_name;
    if (entry_name != "." && entry_name != "..") names.emplace_back(entry_name);
  }
  ::closedir(listing);
  for (const std::string& entry : names) {
    if (::unlinkat(folder.get(), entry.c_str(), 0) == 0) continue;
    if (errno != EISDIR && errno != EPERM) return fail_with(last_error());
    LARKPAGE_CHECK(remove_tree(folder.get(), entry));
  }
  if (::unlinkat(at, name.c_str(), AT_REMOVEDIR) != 0) return fail_with(last_error());
  return {};
}

// All of `bytes` at the file's position.
std::optional<std::error_code> write_all(const Fd& fd, std::string_view bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return last_error();
    }
    done += static_cast<std::size_t>(n);
  }
  return std::nullopt;
}

bool lacks_space(const std::error_code& code) {
  return code == std::errc::no_space_on_device || code.value() == EDQUOT;
}

// A hidden name beside `name` for the new file of a replacement; O_EXCL settles a clash.
std::optional<std::string> temporary_name(const std::string& name) {
  std::array<std::uint8_t, 6> random{};
  if (!random_bytes(random)) return std::nullopt;
  constexpr std::size_t kKept = 200;  // of the name's bytes, so that the whole stays in NAME_MAX
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out(1, '.');
  out.append(name, 0, kKept);
  out += '.';
  for (const std::uint8_t byte : random) {
    out += kHex[byte >> 4];
    out += kHex[byte & 15];
  }
  out += ".tmp";
  return out;
}

// The open file that a replacement writes, under a temporary name in the target's folder.
struct Temporary {
  Fd fd;
  std::string name;
};

// A new file beside `at` with the old file's owner and mode. nullopt where that cannot be (a
// folder that takes no new file, an owner this user may not give): the write goes in place.
std::optional<Result<Temporary, std::error_code>> make_temporary(const Place& at,
                                                                 const struct stat& old) {
  constexpr int kTries = 4;
  for (int i = 0; i < kTries; ++i) {
    std::optional<std::string> name = temporary_name(at.name);
    if (!name) return std::nullopt;
    Fd fd(::openat(at.folder.get(), name->c_str(),
                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.valid()) {
      if (errno == EEXIST) continue;
      // NOTE: on a full disk the in-place write would cut the old file and then fail.
      if (lacks_space(last_error())) return fail_with(last_error());
      return std::nullopt;
    }
    struct stat made {};
    // The owner first: a change of owner clears the set-id bits that the mode then restores.
    const bool owned = ::fstat(fd.get(), &made) == 0 &&
                       ((made.st_uid == old.st_uid && made.st_gid == old.st_gid) ||
                        ::fchown(fd.get(), old.st_uid, old.st_gid) == 0);
    if (!owned || ::fchmod(fd.get(), old.st_mode & 07777) != 0) {
      fd.reset();
      ::unlinkat(at.folder.get(), name->c_str(), 0);
      return std::nullopt;
    }
    return Temporary{std::move(fd), std::move(*name)};
  }
  return std::nullopt;
}

// Replaces the regular file at `at` whole (see Overwrite::kReplace); nullopt when it is to be
// written in place instead. Anything other than one writable regular file there (nothing, a
// link, a folder) is left to the in-place write, which answers it as it always has.
std::optional<Result<void, FileError>> replace_whole(const Place& at, std::string_view bytes,
                                                     WriteFaults* faults) {
  const int folder = at.folder.get();
  struct stat old {};
  if (::fstatat(folder, at.name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(old.st_mode)) {
    return std::nullopt;
  }
  {
    // Only a file this user may write is replaced, as only such a file is written in place.
    // O_NONBLOCK: a pipe swapped in meanwhile does not hang the probe.
    Fd probe(::openat(folder, at.name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!probe.valid() || ::fstat(probe.get(), &old) != 0 || !S_ISREG(old.st_mode) ||
        old.st_nlink > 1) {
      return std::nullopt;
    }
  }
  auto made = make_temporary(at, old);
  if (!made) return std::nullopt;
  if (!*made) return fail_with(FileError{FileStep::kData, made->error()});
  Temporary temporary = std::move(*made).value();

  const auto failed = [&](std::error_code code) {
    temporary.fd.reset();
    ::unlinkat(folder, temporary.name.c_str(), 0);
    return fail_with(FileError{FileStep::kData, code});
  };
  if (auto error = write_all(temporary.fd, bytes)) return failed(*error);
  if (auto error = sync_data(temporary.fd, faults)) return failed(*error);
  if (!temporary.fd.close()) return failed(last_error());
  if (::renameat(folder, temporary.name.c_str(), folder, at.name.c_str()) != 0) {
    return failed(last_error());
  }
  // The name now holds the whole new file; only its durability is in doubt.
  if (!sync_folder(at.folder)) return fail_with(FileError{FileStep::kData, last_error()});
  return Result<void, FileError>{};
}

}  // namespace

Result<void, FileError> write_file(const Place& at, std::string_view bytes, WriteMode mode,
                                   WriteFaults* faults) {
  if (auto injected = fault(faults, WriteFaults::Stage::kStart)) {
    return fail_with(FileError{FileStep::kData, *injected});
  }
  if (mode.overwrite == Overwrite::kReplace && mode.start == WriteStart::kTruncate &&
      mode.creation != Creation::kCreateNew) {
    if (auto replaced = replace_whole(at, bytes, faults)) return std::move(*replaced);
  }
  int flags = O_WRONLY | O_CLOEXEC | O_NOFOLLOW;
  flags |= mode.start == WriteStart::kAppend ? O_APPEND : O_TRUNC;
  if (mode.creation == Creation::kCreate) flags |= O_CREAT;
  if (mode.creation == Creation::kCreateNew) flags |= O_CREAT | O_EXCL;
  const int folder = at.folder.get();
  const char* name = at.name.c_str();
  struct stat info {};
  const bool existed = ::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) == 0;
  Fd fd(::openat(folder, name, flags, 0666));
  if (!fd.valid()) return fail_with(FileError{FileStep::kOpen, last_error()});

  // A file this write made is not left behind empty or cut short (a full disk).
  const auto failed = [&](std::error_code code) {
    fd.reset();
    if (!existed) ::unlinkat(folder, name, 0);
    return fail_with(FileError{FileStep::kData, code});
  };
  if (auto error = write_all(fd, bytes)) return failed(*error);
  if (auto error = sync_data(fd, faults)) return failed(*error);
  // NOTE: a close can report a failed deferred write (NFS, quota); it must not be lost.
  if (!fd.close()) return failed(last_error());
  // The new name itself is made durable by the rename that follows every save (one folder sync
  // per save, not two); on ext4 and XFS the journal commit that syncs a new file carries it too.
  return {};
}

Result<void, std::error_code> rename_replace(const Place& from, const Place& to,
                                             WriteFaults* faults) {
  if (auto injected = fault(faults, WriteFaults::Stage::kStart)) return fail_with(*injected);
  if (::renameat(from.folder.get(), from.name.c_str(), to.folder.get(), to.name.c_str()) != 0) {
    return fail_with(last_error());
  }
  if (auto injected = fault(faults, WriteFaults::Stage::kSync)) return fail_with(*injected);
  if (!sync_folder(to.folder)) return fail_with(last_error());
  if (!same_folder(from.folder, to.folder) && !sync_folder(from.folder)) {
    return fail_with(last_error());
  }
  return {};
}

Result<void, RemoveError> remove(const Place& at, bool recursive) {
  const int folder = at.folder.get();
  const char* name = at.name.c_str();
  struct stat info {};
  if (::fstatat(folder, name, &info, AT_SYMLINK_NOFOLLOW) != 0) {
    return fail_with(RemoveError{true, last_error()});
  }
  if (S_ISDIR(info.st_mode) && recursive) {
    if (auto removed = remove_tree(folder, at.name); !removed) {
      return fail_with(RemoveError{false, removed.error()});
    }
  } else if (::unlinkat(folder, name, S_ISDIR(info.st_mode) ? AT_REMOVEDIR : 0) != 0) {
    return fail_with(RemoveError{false, last_error()});
  }
  if (!sync_folder(at.folder)) return fail_with(RemoveError{false, last_error()});
  return {};
}

}  // namespace larkpage::os
