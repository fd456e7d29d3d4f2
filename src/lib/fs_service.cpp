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
constexpr std::string_view kRootKept = "the application-data folder itself is kept";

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
  LARKPAGE_TRY(raw, args.string(arguments, name));
  if (has_parent_component(*raw)) return fail(args.invalid(name, kTraversalError));
  // The OS would see only the part before a NUL, not the path that was checked.
  if (raw->find('\0') != std::string_view::npos) return fail(args.invalid(name, kNulError));
  LARKPAGE_TRY(base, args.base_dir(options, "options", base_field));
  return PathArg{*raw, *base};
}

// A path in the scope and the place a command acts on.
struct Target {
  fs::path path;  // joined: the path the failure texts name
  os::Place place;
};

// The joined path and its place, when the scope allows it; an OS error on the way (a missing
// folder) is reported by `on_error` in the command's own words. Arguments are all read before
// this, so a wrong type is reported as such wherever the path points.
template <typename OnError>
Result<Target> scoped(const Scope& scope, const fs::path& joined, os::Follow follow,
                      OnError on_error, bool make_folders = false) {
  auto place = scope.locate(joined, follow, make_folders);
  if (!place) {
    if (place.error().forbidden) return fail("forbidden path: " + joined.string());
    return fail(on_error(joined, place.error().code));
  }
  return Target{joined, std::move(place).value()};
}

// For remove and rename, which act on a link itself: the path with its links followed must be
// in the scope too (nothing outside is named), then the place of the link.
template <typename OnError>
Result<Target> scoped_name(const Scope& scope, const fs::path& joined, OnError on_error) {
  if (auto followed = scope.locate(joined, os::Follow::kLast);
      !followed && followed.error().forbidden) {
    return fail("forbidden path: " + joined.string());
  }
  return scoped(scope, joined, os::Follow::kNotLast, on_error);
}

// The arguments of the one-path commands: the options object and `path`.
struct PathCall {
  const json* options;
  PathArg path;
};

Result<PathCall> path_call(const ArgReader& args, const json& arguments) {
  LARKPAGE_TRY(options, args.object(arguments, "options"));
  LARKPAGE_TRY(path, path_arg(args, arguments, "path", **options, "baseDir"));
  return PathCall{*options, *path};
}

// The body of a write: raw bytes, or (over the message channel) a list of byte numbers.
Result<std::string_view> invoke_bytes(const Invocation& call, std::string& storage) {
  constexpr std::string_view kUnexpected = "unexpected invoke body";
  if (call.kind == PayloadKind::kBytes) return call.bytes;
  if (call.json == nullptr || !call.json->is_array()) return fail(std::string(kUnexpected));
  storage.reserve(call.json->size());
  for (const json& number : *call.json) {
    if (!number.is_number_unsigned() || number.get<std::uint64_t>() > 255) {
      return fail(std::string(kUnexpected));
    }
    storage.push_back(static_cast<char>(number.get<std::uint8_t>()));
  }
  return std::string_view(storage);
}

// The text "<what> <path> with error: <error>" for a failed file transfer, by its step.
std::string transfer_failed(std::string_view data_step, const fs::path& path,
                            const os::FileError& error) {
  return failed(error.step == os::FileStep::kOpen ? "failed to open file at path:" : data_step,
                path, error.code);
}

// A command's answer, or its error text as the answer.
Reply answer(Result<Reply> result) {
  if (!result) return Reply::error(std::move(result).error());
  return std::move(result).value();
}

}  // namespace

std::span<const CommandSpec> FsService::commands() const { return kCommands; }

void FsService::run(const CommandSpec& command, const Invocation& call, Responder reply) {
  switch (static_cast<Command>(&command - kCommands.data())) {
    case Command::kExists:
      return reply(answer(exists(call)));
    case Command::kMkdir:
      return reply(answer(mkdir(call)));
    case Command::kReadTextFile:
      return reply(answer(read_text_file(call)));
    case Command::kWriteTextFile:
      return reply(answer(write_text_file(call)));
    case Command::kRename:
      return reply(answer(rename(call)));
    case Command::kRemove:
      return reply(answer(remove(call)));
  }
}

Result<Reply> FsService::exists(const Invocation& call) const {
  LARKPAGE_TRY(target, path_call(ArgReader(call.command), *call.json));
  const fs::path joined = scope_.join(target->path.raw, target->path.base);
  // A missing folder on the way, or a failure to look, answers false like a missing path.
  auto followed = scope_.locate(joined, os::Follow::kLast);
  if (!followed && followed.error().forbidden) return fail("forbidden path: " + joined.string());
  auto place = scope_.locate(joined, os::Follow::kNotLast);
  if (!place && place.error().forbidden) return fail("forbidden path: " + joined.string());
  return Reply::value(place && os::exists(*place));
}

Result<Reply> FsService::mkdir(const Invocation& call) const {
  const ArgReader args(call.command);
  LARKPAGE_TRY(target, path_call(args, *call.json));
  LARKPAGE_TRY(recursive, args.flag(*target->options, "options", "recursive"));
  const bool parents = recursive->value_or(false);
  const auto create_failed = [](const fs::path& path, const std::error_code& error) {
    return failed("failed to create directory at path:", path, error);
  };
  LARKPAGE_TRY(at, scoped(scope_, scope_.join(target->path.raw, target->path.base),
                          os::Follow::kLast, create_failed, parents));
  if (auto made = os::make_folder(at->place, parents); !made) {
    return fail(create_failed(at->path, made.error()));
  }
  return Reply::null();
}

Result<Reply> FsService::read_text_file(const Invocation& call) const {
  LARKPAGE_TRY(target, path_call(ArgReader(call.command), *call.json));
  const auto open_failed = [](const fs::path& path, const std::error_code& error) {
    return failed("failed to open file at path:", path, error);
  };
  LARKPAGE_TRY(at, scoped(scope_, scope_.join(target->path.raw, target->path.base),
                          os::Follow::kLast, open_failed));
  auto bytes = os::read_file(at->place);
  if (!bytes) {
    return fail(transfer_failed("failed to read file as text at path:", at->path, bytes.error()));
  }
  return Reply::bytes(std::move(bytes).value());
}

Result<Reply> FsService::write_text_file(const Invocation& call) const {
  const ArgReader args(call.command);
  std::string storage;
  LARKPAGE_TRY(bytes, invoke_bytes(call, storage));

  const std::optional<std::string_view> encoded_path = call.header("path");
  if (!encoded_path) return fail("missing file path");
  const std::string raw_path = percent_decode(*encoded_path);
  // The path travels in a header, not as a named argument, so the text has no argument prefix.
  if (has_parent_component(raw_path)) return fail(std::string(kTraversalError));
  if (raw_path.find('\0') != std::string::npos) return fail(std::string(kNulError));

  json options = json::object();
  if (const auto text = call.header("options"); text && !text->empty()) {
    options = json::parse(*text, nullptr, /*allow_exceptions=*/false);
    if (options.is_discarded()) return fail(args.invalid("options", "not JSON text"));
    if (options.is_null()) options = json::object();
    if (!options.is_object()) {
      return fail(args.invalid("options", type_mismatch("an object", options)));
    }
  }
  LARKPAGE_TRY(base, args.base_dir(options, "options", "baseDir"));
  LARKPAGE_TRY(append, args.flag(options, "options", "append"));
  LARKPAGE_TRY(create, args.flag(options, "options", "create"));
  LARKPAGE_TRY(create_new, args.flag(options, "options", "createNew"));

  const auto open_failed = [](const fs::path& path, const std::error_code& error) {
    return failed("failed to open file at path:", path, error);
  };
  LARKPAGE_TRY(at, scoped(scope_, scope_.join(raw_path, *base), os::Follow::kLast, open_failed));

  os::WriteMode mode;
  mode.start = append->value_or(false) ? os::WriteStart::kAppend : os::WriteStart::kTruncate;
  if (create_new->value_or(false)) {
    mode.creation = os::Creation::kCreateNew;
  } else if (!create->value_or(true)) {
    mode.creation = os::Creation::kMustExist;
  }
  // A chosen file may be the writer's only copy (last week's backup, picked to be replaced): a
  // write that fails midway must not cut it. The page saves the folder's own files through a
  // temporary of its own.
  if (at->place.chosen) mode.overwrite = os::Overwrite::kReplace;
  if (auto written = os::write_file(at->place, *bytes, mode, faults_); !written) {
    return fail(
        transfer_failed("failed to write bytes to file at path:", at->path, written.error()));
  }
  return Reply::null();
}

Result<Reply> FsService::rename(const Invocation& call) const {
  const ArgReader args(call.command);
  LARKPAGE_TRY(options, args.object(*call.json, "options"));
  LARKPAGE_TRY(from_arg, path_arg(args, *call.json, "oldPath", **options, "oldPathBaseDir"));
  LARKPAGE_TRY(to_arg, path_arg(args, *call.json, "newPath", **options, "newPathBaseDir"));
  const fs::path from_path = scope_.join(from_arg->raw, from_arg->base);
  const fs::path to_path = scope_.join(to_arg->raw, to_arg->base);
  const auto rename_failed = [&](const std::error_code& error) {
    return "failed to rename old path: " + from_path.string() +
           " to new path: " + to_path.string() + " with error: " + error.message();
  };
  const auto on_error = [&](const fs::path&, const std::error_code& error) {
    return rename_failed(error);
  };
  LARKPAGE_TRY(from, scoped_name(scope_, from_path, on_error));
  LARKPAGE_TRY(to, scoped_name(scope_, to_path, on_error));
  // Renaming the folder itself away, or over it, would take the whole project with it.
  if (from->place.is_root || to->place.is_root) {
    return fail("failed to rename old path: " + from_path.string() +
                " to new path: " + to_path.string() + " with error: " + std::string(kRootKept));
  }
  if (auto renamed = os::rename_replace(from->place, to->place, faults_); !renamed) {
    return fail(rename_failed(renamed.error()));
  }
  return Reply::null();
}

Result<Reply> FsService::remove(const Invocation& call) const {
  const ArgReader args(call.command);
  LARKPAGE_TRY(target, path_call(args, *call.json));
  LARKPAGE_TRY(recursive, args.flag(*target->options, "options", "recursive"));
  const auto metadata_failed = [](const fs::path& path, const std::error_code& error) {
    return failed("failed to get metadata of path:", path, error);
  };
  LARKPAGE_TRY(
      at, scoped_name(scope_, scope_.join(target->path.raw, target->path.base), metadata_failed));
  // The folder holds every project: it is never removed through the page.
  if (at->place.is_root) {
    return fail("failed to remove path: " + at->path.string() +
                " with error: " + std::string(kRootKept));
  }
  if (auto removed = os::remove(at->place, recursive->value_or(false)); !removed) {
    return fail(removed.error().metadata
                    ? metadata_failed(at->path, removed.error().code)
                    : failed("failed to remove path:", at->path, removed.error().code));
  }
  return Reply::null();
}

}  // namespace larkpage
