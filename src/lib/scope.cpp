// Matching paths against the file scope.
#include "scope.h"

#include <algorithm>

#include "os.h"

namespace larkpage {
namespace {

namespace fs = std::filesystem;

fs::path trimmed(const fs::path& path) {
  fs::path out = path.lexically_normal();
  if (!out.has_filename() && out.has_relative_path()) out = out.parent_path();
  return out;
}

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

bool has_parent_component(std::string_view path) {
  const fs::path parsed(path);
  return std::any_of(parsed.begin(), parsed.end(),
                     [](const fs::path& part) { return part == ".."; });
}

Scope::Scope(fs::path app_data) : root_(trimmed(fs::absolute(app_data))) {}

fs::path Scope::join(std::string_view path, BaseDir base) const {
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
  if (fs::is_directory(*root, ec)) resolved_root_ = root;
  return *root;
}

Status Scope::check(const fs::path& joined) const {
  if (const std::optional<fs::path> path = resolved(joined)) {
    if (within(*path, resolved_root())) return {};
    if (std::find(files_.begin(), files_.end(), *path) != files_.end()) return {};
  }
  return fail("forbidden path: " + joined.string());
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
    ec = path.error();
  }
  return fail("failed to add the chosen file to the file scope: " + file.string() +
              " with error: " + ec.message());
}

}  // namespace larkpage
