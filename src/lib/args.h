// Reading a command's arguments, with the "invalid args" texts the page sees.
#pragma once

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "result.h"
#include "scope.h"

namespace larkpage {

// Reads the arguments of one command. Absent and null fields count as not given.
class ArgReader {
 public:
  explicit ArgReader(std::string_view command) : command_(command) {}

  // "invalid args `<name>` for command `<command>`: <error>".
  [[nodiscard]] std::string invalid(std::string_view name, std::string_view error) const;

  // A string argument that the caller made sure is present.
  [[nodiscard]] Result<std::string_view> string(const nlohmann::json& args,
                                                std::string_view name) const;

  // An object argument; an empty object when not given.
  [[nodiscard]] Result<const nlohmann::json*> object(const nlohmann::json& args,
                                                     std::string_view name) const;

  // Fields of the object argument `name` (normally `options`).
  [[nodiscard]] Result<std::optional<bool>> flag(const nlohmann::json& object,
                                                 std::string_view name,
                                                 std::string_view field) const;
  [[nodiscard]] Result<std::optional<std::string>> text(const nlohmann::json& object,
                                                        std::string_view name,
                                                        std::string_view field) const;
  [[nodiscard]] Result<BaseDir> base_dir(const nlohmann::json& object, std::string_view name,
                                         std::string_view field) const;

  [[nodiscard]] std::string_view command() const { return command_; }

 private:
  [[nodiscard]] std::string wrong_field(std::string_view name, std::string_view field,
                                        std::string_view expected, const nlohmann::json& got) const;

  std::string_view command_;
};

// "expected <what>, got <type>", the shared wording of type errors.
[[nodiscard]] std::string type_mismatch(std::string_view expected, const nlohmann::json& got);

}  // namespace larkpage
