// Fuzzes path resolution: any path, with or without the base folder, against a data folder whose
// links lead inside, outside, in loops and nowhere. A path that is given a place must have it in
// the data folder: the folder the place names is checked through /proc, and a violation aborts.
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "scope.h"

namespace {

namespace fs = std::filesystem;

struct World {
  World() {
    std::string pattern = (fs::temp_directory_path() / "larkpage-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    root = fs::canonical(pattern);
    data = root / "data";
    fs::create_directories(data / "projects/main/docs");
    fs::create_directories(root / "outside/deep");
    fs::create_directory_symlink(root / "outside", data / "out");
    fs::create_directory_symlink("../outside", data / "rel");
    fs::create_directory_symlink(data / "projects/main", data / "current");
    fs::create_directory_symlink("main/docs", data / "projects/docs");
    fs::create_symlink("loop", data / "loop");
    fs::create_symlink(root / "outside/none", data / "dangling");
    fs::create_directory_symlink(data / "projects/..", data / "up");
    if (chdir(root.c_str()) != 0) abort();
  }
  ~World() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
  fs::path root;
  fs::path data;
};

// The real folder behind a descriptor.
fs::path folder_of(int fd) { return fs::read_symlink("/proc/self/fd/" + std::to_string(fd)); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static World world;
  static const larkpage::Scope scope(world.data);
  if (size == 0) return 0;
  const bool with_base = (data[0] & 1) != 0;
  const auto follow =
      (data[0] & 2) != 0 ? larkpage::os::Follow::kLast : larkpage::os::Follow::kNotLast;
  const std::string path(reinterpret_cast<const char*>(data + 1), size - 1);
  // The service refuses these before it resolves anything.
  if (larkpage::has_parent_component(path) || path.find('\0') != std::string::npos) return 0;
  const fs::path joined =
      scope.join(path, with_base ? larkpage::BaseDir::kAppData : larkpage::BaseDir::kNone);
  auto place = scope.locate(joined, follow);
  if (!place) return 0;
  const fs::path folder = folder_of(place->folder.get());
  const fs::path relative = folder.lexically_relative(world.data);
  if (relative.empty() || *relative.begin() == "..") abort();
  if (place->name.find('/') != std::string::npos || place->name == "..") abort();
  if (place->is_root != (folder == world.data && place->name == ".")) abort();
  return 0;
}
