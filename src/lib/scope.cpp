// Matching paths against the file scope.
#include "scope.h"

#include <algorithm>

#include "os.h"

namespace larkpage {
namespace {

namespace fs = std::filesystem;

// Normalising "/a/./b/" leaves "/a/b/", whose file name is empty; taking the parent gives "/a/b",
// so equal folders compare equal. "/" has no relative part and stays as it is.
fs::path trimmed(const fs::path& path) {
  fs::path out = path.lexically_normal();
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  return out;
}

// Compares components, not characters: against "/a", "/a/b" gives "b" and passes, while "/ab"
// gives "../ab" and fails. The root itself gives "." and passes. Links are not followed, so
// callers pass trimmed paths.
bool within(const fs::path& path, const fs::path& root) {
  const fs::path relative = path.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
}

// `path` with its links followed, or nullopt when that fails (then nothing is allowed).
std::optional<fs::path> resolved(const fs::path& path) {
  auto result = os::resolve_links(path);
  if (!result) return std::nullopt;
  return trimmed(*result);
}

}  // namespace

// Looks at whole components: "a/../b" matches, "a..b" does not.
bool has_parent_component(std::string_view path) {
  const fs::path parsed(path);
  return std::any_of(parsed.begin(), parsed.end(),
                     [](const fs::path& part) { return part == ".."; });
}

Scope::Scope(fs::path app_data) : root_(trimmed(fs::absolute(app_data))) {}

fs::path Scope::join(std::string_view path, BaseDir base) const {
  // An absolute `path` replaces root_ here, as the path operator defines it, so the result may lie
  // outside the folder; locate decides that.
  if (base == BaseDir::kAppData) return root_ / path;
  std::error_code ec;
  fs::path absolute = fs::absolute(fs::path(path), ec);
  return ec ? fs::path(path) : absolute;
}

fs::path Scope::resolved_root() const {
  if (resolved_root_) return *resolved_root_;
  std::optional<fs::path> root = resolved(root_);
  if (!root) return root_;
  std::error_code ec;
  // Cached only once the folder exists; until then each call resolves again, since a link may yet
  // be created in its place.
  if (fs::is_directory(*root, ec)) resolved_root_ = root;
  return *root;
}

namespace {

// `path` below `root` as a relative path ("" for the root itself), or nullopt.
std::optional<fs::path> relative_to(const fs::path& path, const fs::path& root) {
  // Without this case the root would come back as "." instead of the empty path.
  if (path == root) return fs::path();
  if (!within(path, root)) return std::nullopt;
  return path.lexically_relative(root);
}

}  // namespace

// Tries the root as given, then the root with links followed, then the path with its own links
// followed, and last the chosen files. Anything below the root goes through os::resolve_beneath
// with both forms of the root.
Result<os::Place, PlaceError> Scope::locate(const fs::path& joined, os::Follow follow,
                                            bool make_folders) const {
  const fs::path path = trimmed(joined);
  const fs::path root = resolved_root();
  std::optional<fs::path> relative = relative_to(path, root_);
  if (!relative) relative = relative_to(path, root);
  if (!relative) {
    // Reached through a link outside the folder, or a file chosen in the save dialog.
    if (const std::optional<fs::path> real = resolved(path)) {
      relative = relative_to(*real, root);
      // Chosen files match by exact path only, so allow_file stores them in the same resolved and
      // trimmed form.
      if (!relative && std::find(files_.begin(), files_.end(), *real) != files_.end()) {
        auto place = os::place_of(*real);
        if (!place) return fail_with(PlaceError{false, place.error()});
        place->chosen = true;
        return std::move(place).value();
      }
    }
  }
  if (!relative) return fail_with(PlaceError{true, {}});
  auto place = os::resolve_beneath(os::Root{root_, root}, *relative, follow, make_folders);
  if (!place) {
    const std::error_code code = place.error();
    // These two codes count as forbidden; any other, such as a missing file, is passed on as an
    // ordinary failure.
    const bool forbidden =
        code == std::errc::cross_device_link || code == std::errc::too_many_symbolic_link_levels;
    return fail_with(PlaceError{forbidden, code});
  }
  return std::move(place).value();
}

Status Scope::allow_file(const fs::path& file) {
  std::error_code ec;
  const fs::path absolute = fs::absolute(file, ec);
  if (!ec) {
    auto path = os::resolve_links(absolute);
    if (path) {
      files_.push_back(trimmed(*path));
      return {};
    }
    // Reuses ec so that both failures end in the one message below; files_ is then unchanged.
    ec = path.error();
  }
  return fail("failed to add the chosen file to the file scope: " + file.string() +
              " with error: " + ec.message());
}

}  // namespace larkpage
