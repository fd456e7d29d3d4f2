// The save dialog: options to a platform request, the answer to the scope and the page.
#include "dialog_service.h"

#include <array>

#include "args.h"

namespace larkpage {
namespace {

using nlohmann::json;

// Turns the page's `save` call into a platform dialog request, and the user's later choice into
// the reply. run() has read_request check the options first, so a bad option is answered with an
// error and no dialog is shown. The callback given to the platform carries the reply and a weak
// hold on the scope, and it adds the chosen path to the scope before the page learns of it.
constexpr std::array<CommandSpec, 1> kCommands{{{"save", PayloadShape::kArguments, {}}}};

Result<SaveDialogRequest> read_request(const ArgReader& args, const json& arguments) {
  LARKPAGE_TRY(options, args.object(arguments, "options"));
  // The first star opens the Result, the second follows its pointer to the options object.
  const json& given = **options;
  SaveDialogRequest request;
  LARKPAGE_TRY(title, args.text(given, "options", "title"));
  request.title = std::move(title).value();
  LARKPAGE_TRY(default_path, args.text(given, "options", "defaultPath"));
  request.default_path = std::move(default_path).value();
  // Not a choice GTK offers to turn off; read only so that a wrong type is still reported.
  LARKPAGE_CHECK(args.flag(given, "options", "canCreateDirectories"));

  // A missing or null `filters` means no filters; another type is an error.
  const auto filters = given.find("filters");
  if (filters == given.end() || filters->is_null()) return request;
  if (!filters->is_array()) {
    return fail(args.invalid("options", "`filters` " + type_mismatch("an array", *filters)));
  }
  for (const json& filter : *filters) {
    if (!filter.is_object()) {
      return fail(args.invalid("options", "a filter " + type_mismatch("an object", filter)));
    }
    const auto name = filter.find("name");
    const auto extensions = filter.find("extensions");
    if (name == filter.end() || !name->is_string()) {
      return fail(args.invalid("options", "a filter's `name` must be a string"));
    }
    if (extensions == filter.end() || !extensions->is_array()) {
      return fail(args.invalid("options", "a filter's `extensions` must be a list of strings"));
    }
    // {"name": "Text", "extensions": ["txt", "md"]} becomes the pair "Text" and {"txt", "md"}. An
    // empty list passes, but one non-string refuses the whole request.
    std::vector<std::string> patterns;
    for (const json& extension : *extensions) {
      if (!extension.is_string()) {
        return fail(args.invalid("options", "a filter's `extensions` must be a list of strings"));
      }
      patterns.push_back(extension.get<std::string>());
    }
    request.filters.emplace_back(name->get<std::string>(), std::move(patterns));
  }
  return request;
}

}  // namespace

std::span<const CommandSpec> DialogService::commands() const { return kCommands; }

void DialogService::run(const CommandSpec&, const Invocation& call, Responder reply) {
  auto request = read_request(ArgReader(call.command), *call.json);
  if (!request) return reply(Reply::error(std::move(request).error()));
  platform_.show_save_dialog(
      std::move(request).value(),
      [scope = scope_, reply = std::move(reply)](std::optional<std::filesystem::path> chosen) {
        // Cancelling is a success with null, not an error.
        if (!chosen) return reply(Reply::null());
        std::error_code ec;
        std::filesystem::path absolute = std::filesystem::absolute(*chosen, ec);
        // If the path cannot be made absolute, it is used as the platform gave it.
        if (ec) absolute = *chosen;
        // Locking keeps the scope alive during the call. If it is already gone, nothing is added
        // and the path is still answered.
        if (auto live = scope.lock()) {
          // Said now: the write that follows would only fail as a "forbidden path".
          if (auto added = live->allow_file(absolute); !added) {
            return reply(Reply::error(std::move(added).error()));
          }
        }
        reply(Reply::value(absolute.string()));
      });
}

}  // namespace larkpage
