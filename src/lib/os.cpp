// POSIX implementation of the OS layer.
#include "os.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace larkpage::os {
namespace {

namespace fs = std::filesystem;

std::error_code last_error() { return {errno, std::generic_category()}; }

// Closes on scope exit; `close()` reports the error of an explicit close.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  [[nodiscard]] int get() const { return fd_; }
  [[nodiscard]] bool close() {
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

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

Result<std::string, FileError> read_file(const fs::path& path) {
  Fd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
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

void WriteFaults::fail_next(int count, std::errc error) {
  remaining_ = count;
  error_ = std::make_error_code(error);
}

std::optional<std::error_code> WriteFaults::take() {
  if (remaining_ == 0) return std::nullopt;
  if (remaining_ > 0) --remaining_;
  return error_;
}

Result<void, FileError> write_file(const fs::path& path, std::string_view bytes, WriteMode mode,
                                   WriteFaults* faults) {
  if (faults != nullptr) {
    if (const auto fault = faults->take()) return fail_with(FileError{FileStep::kData, *fault});
  }
  int flags = O_WRONLY | O_CLOEXEC;
  flags |= mode.start == WriteStart::kAppend ? O_APPEND : O_TRUNC;
  if (mode.creation == Creation::kCreate) flags |= O_CREAT;
  if (mode.creation == Creation::kCreateNew) flags |= O_CREAT | O_EXCL;
  Fd fd(::open(path.c_str(), flags, 0666));
  if (fd.get() < 0) return fail_with(FileError{FileStep::kOpen, last_error()});
  std::size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::write(fd.get(), bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      return fail_with(FileError{FileStep::kData, last_error()});
    }
    done += static_cast<std::size_t>(n);
  }
  // NOTE: a close can report a failed deferred write (NFS, quota); it must not be lost.
  if (!fd.close()) return fail_with(FileError{FileStep::kData, last_error()});
  return {};
}

Result<void, std::error_code> rename_replace(const fs::path& from, const fs::path& to,
                                             WriteFaults* faults) {
  if (faults != nullptr) {
    if (const auto fault = faults->take()) return fail_with(*fault);
  }
  if (std::rename(from.c_str(), to.c_str()) != 0) return fail_with(last_error());
  return {};
}

}  // namespace larkpage::os
