// Argument reading for the services.
#include "args.h"

namespace larkpage {
namespace {

using nlohmann::json;

// Folds an absent field and an explicit null into one null pointer, so the optional readers below
// need a single test for "not given". The pointer aims into `object` and is valid no longer than
// it. A value that is not a JSON object has nothing to find and reads as having no fields.
const json* field_of(const json& object, std::string_view field) {
  const auto it = object.find(field);
  if (it == object.end() || it->is_null()) return nullptr;
  return &*it;
}

// A function-local static, so ArgReader::object can hand out a pointer to it that stays valid
// after the call.
const json& empty_object() {
  static const json kEmpty = json::object();
  return kEmpty;
}

}  // namespace

std::string type_mismatch(std::string_view expected, const json& got) {
  std::string text = "expected ";
  text += expected;
  text += ", got ";
  text += got.type_name();
  return text;
}

std::string ArgReader::invalid(std::string_view name, std::string_view error) const {
  std::string text = "invalid args `";
  text += name;
  text += "` for command `";
  text += command_;
  text += "`: ";
  text += error;
  return text;
}

// Puts the field's name in front of the type error and the whole into the argument's message. A
// string in the boolean field `recursive` of `options` gives "invalid args `options` for command
// `mkdir`: `recursive` expected a boolean, got string".
std::string ArgReader::wrong_field(std::string_view name, std::string_view field,
                                   std::string_view expected, const json& got) const {
  std::string error = "`";
  error += field;
  error += "` ";
  error += type_mismatch(expected, got);
  return invalid(name, error);
}

Result<std::string_view> ArgReader::string(const json& args, std::string_view name) const {
  const auto it = args.find(name);
  // Looks the argument up directly rather than through field_of, so a null is a type error here
  // ("expected a string, got null") and not an absent argument.
  if (it == args.end()) return fail(invalid(name, "missing"));
  if (!it->is_string()) return fail(invalid(name, type_mismatch("a string", *it)));
  // The view points into the JSON's own string, so `args` must outlive the result and stay
  // unchanged while it is used.
  return std::string_view(it->get_ref<const std::string&>());
}

Result<const json*> ArgReader::object(const json& args, std::string_view name) const {
  const json* value = field_of(args, name);
  if (value == nullptr) return &empty_object();
  if (!value->is_object()) return fail(invalid(name, type_mismatch("an object", *value)));
  return value;
}

Result<std::optional<bool>> ArgReader::flag(const json& object, std::string_view name,
                                            std::string_view field) const {
  const json* value = field_of(object, field);
  // An empty optional keeps "not given" apart from an explicit false, which leaves the default to
  // the caller.
  if (value == nullptr) return std::optional<bool>();
  if (!value->is_boolean()) return fail(wrong_field(name, field, "a boolean", *value));
  return std::optional<bool>(value->get<bool>());
}

Result<std::optional<std::string>> ArgReader::text(const json& object, std::string_view name,
                                                   std::string_view field) const {
  const json* value = field_of(object, field);
  if (value == nullptr) return std::optional<std::string>();
  if (!value->is_string()) return fail(wrong_field(name, field, "a string", *value));
  return std::optional<std::string>(value->get<std::string>());
}

Result<BaseDir> ArgReader::base_dir(const json& object, std::string_view name,
                                    std::string_view field) const {
  const json* value = field_of(object, field);
  if (value == nullptr) return BaseDir::kNone;
  // Signed and unsigned integers both pass; a number written as 1.0 is a float and is refused.
  if (!value->is_number_integer()) return fail(wrong_field(name, field, "an integer", *value));
  if (*value == kAppDataBaseDirNumber) return BaseDir::kAppData;
  std::string error = "`";
  error += field;
  error += "` ";
  error += value->dump();
  error += " is not an offered base directory (only ";
  error += std::to_string(kAppDataBaseDirNumber);
  error += ", the application-data folder)";
  return fail(invalid(name, error));
}

}  // namespace larkpage
