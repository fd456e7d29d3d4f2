// The request pipeline: method, key, permission, service and command, arguments, run; and the
// conversion of answers to HTTP responses and page scripts.
#include "bridge.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <nlohmann/json.hpp>

#include "dialog_service.h"
#include "fs_service.h"
#include "identity.h"
#include "invoke_key.h"
#include "json_text.h"
#include "scope.h"
#include "service.h"
#include "url.h"

namespace larkpage {
namespace {

using nlohmann::json;

// Everything else is refused; dialog|open is permitted but not offered.
constexpr std::array<std::string_view, 8> kPermitted{
    "plugin:fs|exists", "plugin:fs|mkdir",  "plugin:fs|read_text_file", "plugin:fs|write_text_file",
    "plugin:fs|rename", "plugin:fs|remove", "plugin:dialog|save",       "plugin:dialog|open",
};

// dispatch cuts this many characters off a name without looking at them, so each entry of
// kPermitted must begin with this prefix.
constexpr std::string_view kPluginPrefix = "plugin:";

// Compares the whole name, case included; there are no wildcards, so a new command needs its own
// entry in kPermitted.
bool permitted(std::string_view name) {
  return std::find(kPermitted.begin(), kPermitted.end(), name) != kPermitted.end();
}

// The same headers go on each HTTP answer, errors included. Without the Expose-Headers entry, a
// page of another origin could not read the status header that tells an error from a result.
Headers cors_headers(const std::string& app_origin) {
  return {
      {"Access-Control-Allow-Origin", app_origin},
      {"Access-Control-Expose-Headers", std::string(kStatusHeader)},
      {"Access-Control-Allow-Headers",
       "*, Content-Type, Larkpage-Invoke-Key, Larkpage-Callback, Larkpage-Error, path, options"},
      {"Access-Control-Allow-Methods", "POST, OPTIONS"},
  };
}

std::string_view reply_type(ReplyKind kind) {
  switch (kind) {
    case ReplyKind::kJson:
      return "application/json";
    case ReplyKind::kBytes:
      return "application/octet-stream";
    case ReplyKind::kError:
      break;
  }
  return "text/plain; charset=utf-8";
}

// An error reply keeps status 200 unless the caller passes another, so the page has to go by the
// status header, not by the HTTP code.
HttpResponse to_http(Reply reply, const Headers& cors, int status = 200) {
  HttpResponse response;
  response.status = status;
  response.headers.reserve(cors.size() + 2);
  response.headers = cors;
  response.headers.emplace_back("Content-Type", reply_type(reply.kind));
  response.headers.emplace_back(kStatusHeader, reply.kind == ReplyKind::kError ? "error" : "ok");
  response.body = std::move(reply.body);
  return response;
}

// Builds a call of kRunCallback with the id and the answer as a JavaScript value. For id 7 and the
// bytes 01 FF, the arguments read "(7, [1,255])".
std::string callback_script(std::uint32_t id, Reply reply) {
  std::string script;
  // The 16 covers both parentheses, ten digits of id, the comma and space, and the two brackets of
  // a byte array. A byte takes at most four characters, three digits and a comma. Escaping may
  // make JSON or error text longer than reserved, and the string then grows.
  script.reserve(kRunCallback.size() + 16 +
                 reply.body.size() * (reply.kind == ReplyKind::kBytes ? 4 : 1));
  script += kRunCallback;
  script += '(';
  script += std::to_string(id);
  script += ", ";
  switch (reply.kind) {
    case ReplyKind::kJson:
      // JSON allows U+2028 and U+2029 unescaped inside strings, but JavaScript engines before
      // ES2019 take them as line ends there, which would break the script.
      escape_line_separators(reply.body);
      script += reply.body;
      break;
    case ReplyKind::kBytes: {
      script += '[';
      char digits[4];
      for (std::size_t i = 0; i < reply.body.size(); ++i) {
        if (i > 0) script += ',';
        // The cast matters where char is signed: the byte FF would otherwise be written as -1
        // instead of 255. to_chars adds no terminating NUL, so the text is appended by its end
        // pointer.
        const auto end =
            std::to_chars(digits, digits + sizeof digits, static_cast<unsigned char>(reply.body[i]))
                .ptr;
        script.append(digits, end);
      }
      script += ']';
      break;
    }
    case ReplyKind::kError:
      // Error text is plain text, not JSON, so it has to be made into a string literal before it
      // can stand in the script.
      script += script_literal(reply.body);
      break;
  }
  script += ')';
  return script;
}

// Gives nothing for a negative number, a fraction or a string, as well as for an absent field;
// handle_message then drops the message.
std::optional<std::uint32_t> callback_id(const json& message, std::string_view field) {
  const auto it = message.find(field);
  if (it == message.end() || !it->is_number_unsigned()) return std::nullopt;
  const auto value = it->get<std::uint64_t>();
  // Tested before the cast, which would wrap: 4294967296 would become 0 and name some other
  // callback.
  if (value > 0xFFFFFFFFu) return std::nullopt;
  return static_cast<std::uint32_t>(value);
}

// The request name from the URL's last path segment, as the page percent-encoded it.
std::string request_name(std::string_view url) {
  // Cuts at the last slash before decoding, so an encoded slash inside the name does not split it.
  // A last segment of "plugin%3Afs%7Cexists" gives "plugin:fs|exists".
  std::string_view path = url_path(url);
  if (const auto slash = path.rfind('/'); slash != std::string_view::npos) {
    path.remove_prefix(slash + 1);
  }
  return percent_decode(path);
}

std::string_view media_type(std::string_view content_type) {
  // Drops parameters such as a charset. Without a semicolon, find returns npos and substr keeps
  // the whole text.
  content_type = content_type.substr(0, content_type.find(';'));
  while (!content_type.empty() && content_type.back() == ' ') content_type.remove_suffix(1);
  while (!content_type.empty() && content_type.front() == ' ') content_type.remove_prefix(1);
  return content_type;
}

}  // namespace

// One request as it arrives from either channel, before any check.
struct Incoming {
  std::string_view name;  // "plugin:<service>|<command>"
  // Empty when no key was sent, which dispatch answers with a different refusal than a wrong key.
  std::optional<std::string_view> key;
  // Borrowed from the handler, as are the views, the payload and the headers, so an Incoming must
  // not be kept beyond the dispatch call.
  const Caller& caller;
  PayloadKind kind;
  std::string_view body;               // HTTP: raw bytes, or JSON text to parse
  const json* json_payload = nullptr;  // message channel: already parsed
  const Headers& headers;
};

struct Bridge::Impl {
  Impl(BridgeConfig config_in, Platform& platform)
      : config(std::move(config_in)),
        scope(std::make_shared<Scope>(config.app_data_dir)),
        fs(*scope, config.write_faults),
        dialog(platform, scope),
        cors(std::make_shared<const Headers>(cors_headers(config.app_origin))) {}

  void dispatch(const Incoming& in, Responder reply);

  // Members are initialised in the order they are declared: `scope` and `cors` read `config`, and
  // both services use `scope`. Moving a service above them would hand it something not yet built.
  BridgeConfig config;
  std::shared_ptr<Scope> scope;
  FsService fs;
  DialogService dialog;
  std::shared_ptr<const Headers> cors;  // shared with answers that come after the bridge is gone
};

// Each check that fails answers once and returns, so a later check may rely on the earlier ones. A
// request that passes them all hands `reply` on to the service, which then owes the answer.
void Bridge::Impl::dispatch(const Incoming& in, Responder reply) {
  // The key comes first, so a caller without it gets the same refusal whether or not the command
  // exists.
  if (!in.key) return reply(Reply::error(std::string(kMissingKeyRefusal)));
  if (!same_key(*in.key, config.invoke_key)) {
    return reply(Reply::error(std::string(kWrongKeyRefusal)));
  }
  // Name, origin and window share one refusal text, which does not tell the caller which of them
  // failed.
  if (!permitted(in.name) || in.caller.origin != config.app_origin ||
      in.caller.window_label != kWindowLabel) {
    return reply(Reply::error("Command " + std::string(in.name) + " not allowed by ACL"));
  }

  // Cutting without a test relies on the permission check above, as every permitted name has the
  // prefix and a bar. "plugin:fs|mkdir" leaves "fs|mkdir", with the bar at 2, and so service "fs"
  // and command "mkdir".
  std::string_view rest = in.name.substr(kPluginPrefix.size());
  const auto bar = rest.find('|');
  const std::string_view service_name = rest.substr(0, bar);
  const std::string_view command_name = rest.substr(bar + 1);
  Service* service = nullptr;
  for (Service* candidate : {static_cast<Service*>(&fs), static_cast<Service*>(&dialog)}) {
    if (candidate->name() == service_name) service = candidate;
  }
  if (service == nullptr) {
    return reply(Reply::error("plugin " + std::string(service_name) + " not found"));
  }
  const auto commands = service->commands();
  const auto spec = std::find_if(commands.begin(), commands.end(),
                                 [&](const CommandSpec& c) { return c.name == command_name; });
  // Being permitted does not make a command available: the service must list it as well.
  if (spec == commands.end()) {
    return reply(Reply::error("Command " + std::string(command_name) + " not found"));
  }

  Invocation call;
  call.command = command_name;
  call.kind = in.kind;
  call.headers = &in.headers;
  // Declared outside the branches because `call.json` may point to it until run returns. Whatever
  // `call` refers to ends with this request, so a service that answers later must copy what it
  // still needs.
  json parsed;
  if (in.kind == PayloadKind::kBytes) {
    call.bytes = in.body;
  } else if (in.json_payload != nullptr) {
    call.json = in.json_payload;
  } else {
    // An empty body counts as an empty object. The false turns exceptions off, so malformed text
    // comes back as a discarded value, which the next line refuses.
    parsed = in.body.empty() ? json::object() : json::parse(in.body, nullptr, false);
    if (parsed.is_discarded()) return reply(Reply::error("unexpected invoke body"));
    call.json = &parsed;
  }
  if (spec->shape == PayloadShape::kArguments) {
    // Raw bytes carry no JSON and are refused here for a command that takes arguments. An array or
    // a bare value is refused too, so the key lookup below works on an object.
    if (call.json == nullptr || !call.json->is_object()) {
      return reply(Reply::error("unexpected invoke body"));
    }
    // Tests only that the key is there: a null passes, and the type is left to the command's own
    // reading of its arguments.
    for (std::string_view key : spec->required) {
      if (!call.json->contains(key)) {
        return reply(Reply::error("command " + std::string(command_name) +
                                  " missing required key " + std::string(key)));
      }
    }
  }
  service->run(*spec, call, std::move(reply));
}

Bridge::Bridge(BridgeConfig config, Platform& platform)
    : impl_(std::make_unique<Impl>(std::move(config), platform)) {}

// Defined here, where Impl is complete, because unique_ptr needs the full type to delete it.
Bridge::~Bridge() = default;

void Bridge::handle_http(const HttpRequest& request, const Caller& caller,
                         std::function<void(HttpResponse)> reply) {
  // Answered without a key, since a browser's preflight names the custom headers it will send but
  // does not carry their values.
  if (request.method == "OPTIONS") {
    HttpResponse response;
    response.status = 204;
    response.headers = *impl_->cors;
    return reply(std::move(response));
  }
  if (request.method != "POST") {
    return reply(to_http(Reply::error(std::string(kMethodRefusal)), *impl_->cors, 405));
  }
  const std::string name = request_name(request.url);
  const auto type = find_header(request.headers, "Content-Type");
  // A request without a Content-Type, or with any other type, is read as JSON.
  const bool raw = type && equals_ignore_case(media_type(*type), "application/octet-stream");
  // Holds views into `name` and the request, so both must stay in place until dispatch returns.
  const Incoming in{name,           find_header(request.headers, kInvokeKeyHeader),
                    caller,         raw ? PayloadKind::kBytes : PayloadKind::kJson,
                    request.body,   nullptr,
                    request.headers};
  impl_->dispatch(in, [cors = impl_->cors, reply = std::move(reply)](Reply answer) {
    reply(to_http(std::move(answer), *cors));
  });
}

void Bridge::handle_message(std::string_view text, const Caller& caller,
                            std::function<void(std::string script)> reply) {
  const json message = json::parse(text, nullptr, false);
  if (!message.is_object()) return;  // also a text that is not JSON
  const std::optional<std::uint32_t> success = callback_id(message, "callback");
  const std::optional<std::uint32_t> failure = callback_id(message, "error");
  // Without both ids there is no callback to report to, so the message is dropped silently. Later
  // failures, such as a missing key, reach the page through the error callback.
  if (!success || !failure) return;

  const auto field = [&](std::string_view name) -> const json* {
    const auto it = message.find(name);
    return it == message.end() ? nullptr : &*it;
  };
  const json* cmd = field("cmd");
  const json* key = field("key");
  const json* payload = field("payload");
  Headers headers;
  if (const json* options = field("options"); options && options->is_object()) {
    if (const auto given = options->find("headers");
        given != options->end() && given->is_object()) {
      // Header values that are not strings are skipped, and the rest of the message is still
      // handled.
      for (const auto& [name, value] : given->items()) {
        if (value.is_string()) headers.emplace_back(name, value.get<std::string>());
      }
    }
  }
  // Stands in for an absent or null payload. `in` points to it, so it must live through dispatch,
  // and it keeps `json_payload` from being null, which dispatch would take for an HTTP body to
  // parse.
  const json empty = json::object();
  // A `cmd` that is absent or not a string becomes an empty name, which the permission check
  // refuses; a `key` that is not a string counts as missing.
  const Incoming in{cmd && cmd->is_string() ? std::string_view(cmd->get_ref<const std::string&>())
                                            : std::string_view{},
                    key && key->is_string()
                        ? std::optional<std::string_view>(key->get_ref<const std::string&>())
                        : std::nullopt,
                    caller,
                    PayloadKind::kJson,
                    {},
                    payload && !payload->is_null() ? payload : &empty,
                    headers};
  // The two ids are captured by value, because `message` is gone by the time a late answer
  // arrives.
  impl_->dispatch(in, [ok = *success, error = *failure, reply = std::move(reply)](Reply answer) {
    const std::uint32_t id = answer.kind == ReplyKind::kError ? error : ok;
    reply(callback_script(id, std::move(answer)));
  });
}

}  // namespace larkpage
