// The file service's commands.
#include "fs_service.h"

#include <array>
#include <filesystem>

#include "args.h"
#include "os.h"
#include "url.h"

namespace larkpage {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

constexpr std::string_view kNulError = "the path contains a NUL character";

constexpr std::array<std::string_view, 1> kPath{"path"};
constexpr std::array<std::string_view, 2> kOldAndNewPath{"oldPath", "newPath"};

constexpr std::array<CommandSpec, 6> kCommands{{
    {"exists", PayloadShape::kArguments, kPath},
    {"mkdir", PayloadShape::kArguments, kPath},
    {"read_text_file", PayloadShape::kArguments, kPath},
    {"write_text_file", PayloadShape::kBody, {}},
    {"rename", PayloadShape::kArguments, kOldAndNewPath},
    {"remove", PayloadShape::kArguments, kPath},
}};

enum class Command { kExists, kMkdir, kReadTextFile, kWriteTextFile, kRename, kRemove };

// "<what> <path> with error: <error>", the shape of most failure texts.
std::string failed(std::string_view what, const fs::path& path, const std::error_code& error) {
  std::string text(what);
  text += ' ';
  text += path.string();
  text += " with error: ";
  text += error.message();
  return text;
}

// A path argument once its type, traversal and base directory have been read.
struct PathArg {
  std::string_view raw;
  BaseDir base;
};

Result<PathArg> path_arg(const ArgReader& args, const json& arguments, std::string_view name,
                         const json& options, std::string_view base_field) {
  auto raw = args.string(arguments, name);
  if (!raw) return fail(std::move(raw).error());
  if (has_parent_component(*raw)) return fail(args.invalid(name, kTraversalError));
  // The OS would see only the part before a NUL, not the path that was checked.
  if (raw->find('\0') != std::string_view::npos) return fail(args.invalid(name, kNulError));
  auto base = args.base_dir(options, "options", base_field);
  if (!base) return fail(std::move(base).error());
  return PathArg{*raw, *base};
}

// The joined path when the scope allows it. Arguments are all read before this, so a wrong
// type is reported as such wherever the path points.
Result<fs::path> scoped(const Scope& scope, const PathArg& arg) {
  fs::path joined = scope.join(arg.raw, arg.base);
  if (auto allowed = scope.check(joined); !allowed) return fail(std::move(allowed).error());
  return joined;
}

// The arguments of the one-path commands: the options object and `path`.
struct PathCall {
  const json* options;
  PathArg path;
};

Result<PathCall> path_call(const ArgReader& args, const json& arguments) {
  auto options = args.object(arguments, "options");
  if (!options) return fail(std::move(options).error());
  auto path = path_arg(args, arguments, "path", **options, "baseDir");
  if (!path) return fail(std::move(path).error());
  return PathCall{*options, *path};
}

// The body of a write: raw bytes, or (over the message channel) a list of byte numbers.
std::optional<std::string_view> invoke_bytes(const Invocation& call, std::string& storage) {
  if (call.kind == PayloadKind::kBytes) return call.bytes;
  if (call.json == nullptr || !call.json->is_array()) return std::nullopt;
  storage.reserve(call.json->size());
  for (const json& number : *call.json) {
    if (!number.is_number_unsigned() || number.get<std::uint64_t>() > 255) return std::nullopt;
    storage.push_back(static_cast<char>(number.get<std::uint8_t>()));
  }
  return storage;
}

}  // namespace

std::span<const CommandSpec> FsService::commands() const { return kCommands; }

void FsService::run(const CommandSpec& command, const Invocation& call, Responder reply) {
  switch (static_cast<Command>(&command - kCommands.data())) {
    case Command::kExists:
      return reply(exists(call));
    case Command::kMkdir:
      return reply(mkdir(call));
    case Command::kReadTextFile:
      return reply(read_text_file(call));
    case Command::kWriteTextFile:
      return reply(write_text_file(call));
    case Command::kRename:
      return reply(rename(call));
    case Command::kRemove:
      return reply(remove(call));
  }
}

Reply FsService::exists(const Invocation& call) const {
  auto target = path_call(ArgReader(call.command), *call.json);
  if (!target) return Reply::error(std::move(target).error());
  auto path = scoped(scope_, target->path);
  if (!path) return Reply::error(std::move(path).error());
  std::error_code ec;
  // A failure to look (for example no permission) answers false like a missing path.
  return Reply::value(fs::exists(fs::symlink_status(*path, ec)));
}

Reply FsService::mkdir(const Invocation& call) const {
  const ArgReader args(call.command);
  auto target = path_call(args, *call.json);
  if (!target) return Reply::error(std::move(target).error());
  auto recursive = args.flag(*target->options, "options", "recursive");
  if (!recursive) return Reply::error(std::move(recursive).error());
  auto path = scoped(scope_, target->path);
  if (!path) return Reply::error(std::move(path).error());

  std::error_code ec;
  if (recursive->value_or(false)) {
    fs::create_directories(*path, ec);
  } else if (!fs::create_directory(*path, ec) && !ec) {
    // The library treats an existing folder as success; without `recursive` it is an error.
    ec = std::make_error_code(std::errc::file_exists);
  }
  if (ec) return Reply::error(failed("failed to create directory at path:", *path, ec));
  return Reply::null();
}

Reply FsService::read_text_file(const Invocation& call) const {
  auto target = path_call(ArgReader(call.command), *call.json);
  if (!target) return Reply::error(std::move(target).error());
  auto path = scoped(scope_, target->path);
  if (!path) return Reply::error(std::move(path).error());
  auto bytes = os::read_file(*path);
  if (!bytes) {
    const os::FileError& error = bytes.error();
    return Reply::error(failed(error.step == os::FileStep::kOpen
                                   ? "failed to open file at path:"
                                   : "failed to read file as text at path:",
                               *path, error.code));
  }
  return Reply::bytes(std::move(bytes).value());
}

Reply FsService::write_text_file(const Invocation& call) const {
  const ArgReader args(call.command);
  std::string storage;
  const std::optional<std::string_view> bytes = invoke_bytes(call, storage);
  if (!bytes) return Reply::error("unexpected invoke body");

  const std::optional<std::string_view> encoded_path = call.header("path");
  if (!encoded_path) return Reply::error("missing file path");
  const std::string raw_path = percent_decode(*encoded_path);
  // The path travels in a header, not as a named argument, so the text has no argument prefix.
  if (has_parent_component(raw_path)) return Reply::error(std::string(kTraversalError));
  if (raw_path.find('\0') != std::string::npos) return Reply::error(std::string(kNulError));

  json options = json::object();
  if (const auto text = call.header("options"); text && !text->empty()) {
    options = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (options.is_discarded()) return Reply::error(args.invalid("options", "not JSON text"));
    if (options.is_null()) options = json::object();
    if (!options.is_object()) {
      return Reply::error(args.invalid("options", type_mismatch("an object", options)));
    }
  }
  auto base = args.base_dir(options, "options", "baseDir");
  if (!base) return Reply::error(std::move(base).error());
  auto append = args.flag(options, "options", "append");
  if (!append) return Reply::error(std::move(append).error());
  auto create = args.flag(options, "options", "create");
  if (!create) return Reply::error(std::move(create).error());
  auto create_new = args.flag(options, "options", "createNew");
  if (!create_new) return Reply::error(std::move(create_new).error());

  const fs::path path = scope_.join(raw_path, *base);
  if (auto allowed = scope_.check(path); !allowed) return Reply::error(allowed.error());

  os::WriteMode mode;
  mode.start = append->value_or(false) ? os::WriteStart::kAppend : os::WriteStart::kTruncate;
  if (create_new->value_or(false)) {
    mode.creation = os::Creation::kCreateNew;
  } else if (!create->value_or(true)) {
    mode.creation = os::Creation::kMustExist;
  }
  if (auto written = os::write_file(path, *bytes, mode); !written) {
    const os::FileError& error = written.error();
    return Reply::error(failed(error.step == os::FileStep::kOpen
                                   ? "failed to open file at path:"
                                   : "failed to write bytes to file at path:",
                               path, error.code));
  }
  return Reply::null();
}

Reply FsService::rename(const Invocation& call) const {
  const ArgReader args(call.command);
  auto options = args.object(*call.json, "options");
  if (!options) return Reply::error(std::move(options).error());
  auto from_arg = path_arg(args, *call.json, "oldPath", **options, "oldPathBaseDir");
  if (!from_arg) return Reply::error(std::move(from_arg).error());
  auto to_arg = path_arg(args, *call.json, "newPath", **options, "newPathBaseDir");
  if (!to_arg) return Reply::error(std::move(to_arg).error());
  auto from = scoped(scope_, *from_arg);
  if (!from) return Reply::error(std::move(from).error());
  auto to = scoped(scope_, *to_arg);
  if (!to) return Reply::error(std::move(to).error());
  if (auto renamed = os::rename_replace(*from, *to); !renamed) {
    return Reply::error("failed to rename old path: " + from->string() + " to new path: " +
                        to->string() + " with error: " + renamed.error().message());
  }
  return Reply::null();
}

Reply FsService::remove(const Invocation& call) const {
  const ArgReader args(call.command);
  auto target = path_call(args, *call.json);
  if (!target) return Reply::error(std::move(target).error());
  auto recursive = args.flag(*target->options, "options", "recursive");
  if (!recursive) return Reply::error(std::move(recursive).error());
  auto path = scoped(scope_, target->path);
  if (!path) return Reply::error(std::move(path).error());

  std::error_code ec;
  const fs::file_status status = fs::symlink_status(*path, ec);
  if (ec) return Reply::error(failed("failed to get metadata of path:", *path, ec));
  if (fs::is_directory(status) && recursive->value_or(false)) {
    fs::remove_all(*path, ec);
  } else {
    fs::remove(*path, ec);
  }
  if (ec) return Reply::error(failed("failed to remove path:", *path, ec));
  return Reply::null();
}

}  // namespace larkpage
