// What a service command is given and what it answers, and the interface of a service.
#pragma once

#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "http.h"

namespace larkpage {

enum class PayloadKind { kJson, kBytes };

// One request as a service sees it, whichever channel it came over. It points into the
// channel's storage and lives only for the call: a command that answers later copies what it
// needs first.
struct Invocation {
  std::string_view command;  // the part of the request name after "|"
  PayloadKind kind = PayloadKind::kJson;
  const nlohmann::json* json = nullptr;  // kJson: the payload (an object for named arguments)
  std::string_view bytes;                // kBytes: the raw body
  const Headers* headers = nullptr;      // the extra headers

  // An extra header's value; names compare case-insensitively.
  [[nodiscard]] std::optional<std::string_view> header(std::string_view name) const;
};

enum class ReplyKind { kJson, kBytes, kError };

// A command's answer: a JSON value (as text), raw bytes, or an error text.
struct Reply {
  ReplyKind kind = ReplyKind::kJson;
  std::string body;

  [[nodiscard]] static Reply value(const nlohmann::json& value);
  [[nodiscard]] static Reply null();
  [[nodiscard]] static Reply bytes(std::string bytes);
  [[nodiscard]] static Reply error(std::string text);
};

// Called exactly once per request, perhaps after the command returned.
using Responder = std::function<void(Reply)>;

// What a command takes: named arguments (a JSON object) or a body (raw bytes, or over the
// message channel a list of byte numbers) that the command reads itself.
enum class PayloadShape { kArguments, kBody };

struct CommandSpec {
  std::string_view name;
  PayloadShape shape = PayloadShape::kArguments;
  std::span<const std::string_view> required;  // argument names checked before the command runs
};

class Service {
 public:
  virtual ~Service() = default;
  [[nodiscard]] virtual std::string_view name() const = 0;
  [[nodiscard]] virtual std::span<const CommandSpec> commands() const = 0;
  // Runs one of commands().
  virtual void run(const CommandSpec& command, const Invocation& call, Responder reply) = 0;
};

}  // namespace larkpage
