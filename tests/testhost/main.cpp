// Loopback test host: serves the app origin and the bridge from the host core exactly like the
// program, on 127.0.0.1 only, with control endpoints for browser tests. See README.
#include <httplib.h>
#include <stdlib.h>
#include <sys/socket.h>

#include <condition_variable>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "assets.h"
#include "bridge.h"
#include "bridge_script.h"
#include "invoke_key.h"
#include "os.h"

namespace {

using larkpage::HttpRequest;
using larkpage::HttpResponse;
using nlohmann::json;

// The save dialog, answered by the test: each answer is queued before the page asks.
class TestPlatform final : public larkpage::Platform {
 public:
  void show_save_dialog(larkpage::SaveDialogRequest request,
                        larkpage::SaveDialogAnswer answer) override {
    json filters = json::array();
    for (const auto& [name, exts] : request.filters)
      filters.push_back({{"name", name}, {"extensions", exts}});
    last_request = {
        {"title", request.title ? json(*request.title) : json(nullptr)},
        {"defaultPath", request.default_path ? json(*request.default_path) : json(nullptr)},
        {"filters", filters}};
    std::optional<std::filesystem::path> chosen;
    if (!answers.empty()) {
      chosen = answers.front();
      answers.pop_front();
    }
    answer(chosen);  // no answer queued: the user cancelled
  }

  std::deque<std::optional<std::filesystem::path>> answers;
  json last_request = nullptr;
};

std::string make_temp_dir() {
  std::string path = (std::filesystem::temp_directory_path() / "larkpage-testhost-XXXXXX").string();
  if (mkdtemp(path.data()) == nullptr) {
    std::perror("mkdtemp");
    std::exit(1);
  }
  return path;
}

HttpRequest to_core(const httplib::Request& req, const std::string& origin) {
  HttpRequest out;
  out.method = req.method;
  out.url = origin + req.target;
  // The library percent-decodes every header value it reads; the program's channel passes them
  // untouched. The one header the core decodes itself gets its "%" back, so it is decoded once.
  for (const auto& [k, v] : req.headers) {
    if (strcasecmp(k.c_str(), "path") != 0) {
      out.headers.emplace_back(k, v);
      continue;
    }
    std::string raw;
    for (const char c : v) {
      if (c == '%')
        raw += "%25";
      else
        raw += c;
    }
    out.headers.emplace_back(k, raw);
  }
  out.body = req.body;
  return out;
}

void to_httplib(const HttpResponse& in, httplib::Response& res) {
  res.status = in.status;
  std::string type = "application/octet-stream";
  for (const auto& [k, v] : in.headers) {
    if (strcasecmp(k.c_str(), "Content-Type") == 0)
      type = v;
    else
      res.set_header(k, v);
  }
  res.set_content(in.body, type);
}

}  // namespace

int main(int argc, char** argv) {
  std::string data;
  std::string pages;
  int port = 0;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--data" && i + 1 < argc)
      data = argv[++i];
    else if (arg == "--pages" && i + 1 < argc)
      pages = argv[++i];
    else if (arg == "--port" && i + 1 < argc)
      port = std::stoi(argv[++i]);
    else {
      std::cerr << "usage: larkpage-testhost [--data DIR] [--pages DIR] [--port N]\n";
      return 2;
    }
  }
  if (data.empty()) data = make_temp_dir();
  data = std::filesystem::absolute(data).string();

  httplib::Server server;
  // Browsers send a POST's headers and body apart; without this, delayed ACKs stall each one.
  server.set_tcp_nodelay(true);
  // A page opening a project sends thousands of requests over a handful of connections.
  server.set_keep_alive_max_count(100000);
  // The library's default shares the port (SO_REUSEPORT): another process could bind it too and
  // be handed some of the page's requests, invoke key included. Only the address is reusable.
  server.set_socket_options([](socket_t sock) {
    int yes = 1;
    setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
  });
  // The library would Brotli-compress every text answer for a browser that accepts it (2.5 s for
  // the main script, milliseconds per bridge answer); the program answers uncompressed, so must we.
  // The request belongs to the server and is only handed over as const.
  server.set_pre_routing_handler([](const httplib::Request& req, httplib::Response&) {
    const_cast<httplib::Request&>(req).headers.erase("Accept-Encoding");
    return httplib::Server::HandlerResponse::Unhandled;
  });
  const char* host = "127.0.0.1";
  if (port == 0)
    port = server.bind_to_any_port(host);
  else if (!server.bind_to_port(host, port))
    port = -1;
  if (port < 0) {
    std::cerr << "larkpage-testhost: cannot listen on " << host << "\n";
    return 1;
  }
  const std::string origin = "http://" + std::string(host) + ":" + std::to_string(port);
  const std::string endpoint = origin + "/ipc/";

  const larkpage::AssetTable& table = larkpage::embedded_assets();
  const larkpage::AssetServer assets(table, origin, origin);
  // A key holding "%" and two hex digits would arrive decoded (see to_core) and never match.
  std::string key;
  do {
    auto made = larkpage::make_invoke_key();
    if (!made) {
      std::cerr << "larkpage-testhost: " << made.error() << "\n";
      return 1;
    }
    key = std::move(made).value();
  } while (key.find('%') != std::string::npos);
  const std::string script = larkpage::bridge_script(table, key, endpoint, "linux");

  // The bridge and the platform belong to one thread in the program; here a lock stands in.
  std::mutex lock;
  TestPlatform platform;
  // Writes and renames fail inside the core's file layer, as a full disk makes them fail.
  larkpage::os::WriteFaults write_faults;
  larkpage::Bridge bridge({key, origin, data, &write_faults}, platform);

  auto serve_bridge = [&](const httplib::Request& req, httplib::Response& res) {
    HttpResponse answer;
    bool answered = false;
    std::condition_variable done;
    std::unique_lock guard(lock);
    larkpage::Caller caller{req.get_header_value("Origin"), "main"};
    bridge.handle_http(to_core(req, origin), caller, [&](HttpResponse r) {
      answer = std::move(r);
      answered = true;
      done.notify_one();
    });
    done.wait(guard, [&] { return answered; });
    to_httplib(answer, res);
  };
  server.Post(R"(/ipc/(.*))", serve_bridge);
  server.Options(R"(/ipc/(.*))", serve_bridge);

  // The message channel: a browser test forwards what the page posted and evaluates the reply.
  server.Post("/__channel", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard guard(lock);
    std::string reply;
    bridge.handle_message(req.body, {origin, "main"}, [&](std::string s) { reply = std::move(s); });
    res.set_content(reply, "text/javascript");
  });

  server.Get("/__bridge.js", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(script, "text/javascript");
  });

  // Control: {"answer": "/abs/path"} or {"answer": null} queues the next save-dialog answer.
  server.Post("/__test/dialog", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard guard(lock);
    const json body = json::parse(req.body, nullptr, false);
    if (!body.is_object() || !body.contains("answer")) {
      res.status = 400;
      return;
    }
    const json& a = body["answer"];
    platform.answers.push_back(
        a.is_string() ? std::optional<std::filesystem::path>(a.get<std::string>()) : std::nullopt);
    res.set_content("{}", "application/json");
  });
  server.Get("/__test/dialog", [&](const httplib::Request&, httplib::Response& res) {
    std::lock_guard guard(lock);
    res.set_content(platform.last_request.dump(), "application/json");
  });
  // Control: {"count": N} makes the next N writes and renames fail with "No space left on
  // device" (-1: all until {"count": 0}).
  server.Post("/__test/fail-writes", [&](const httplib::Request& req, httplib::Response& res) {
    std::lock_guard guard(lock);
    const json body = json::parse(req.body, nullptr, false);
    write_faults.fail_next(body.is_object() ? body.value("count", 0) : 0);
    res.set_content("{}", "application/json");
  });
  server.Get("/__test/info", [&](const httplib::Request&, httplib::Response& res) {
    res.set_content(json{{"data", data}, {"origin", origin}}.dump(), "application/json");
  });

  // Test-only pages from a folder, under the same policy as the interface.
  if (!pages.empty()) {
    server.Get(R"(/__pages/(.*))", [&](const httplib::Request& req, httplib::Response& res) {
      const std::string rel = req.matches[1];
      const std::filesystem::path file = std::filesystem::path(pages) / rel;
      std::ifstream in(file, std::ios::binary);
      if (rel.find("..") != std::string::npos || !in) {
        res.status = 404;
        return;
      }
      const std::string body((std::istreambuf_iterator<char>(in)), {});
      const std::string ext = file.extension().string();
      const char* type = ext == ".html"  ? "text/html"
                         : ext == ".js"  ? "text/javascript"
                         : ext == ".css" ? "text/css"
                                         : "application/font-woff";
      if (ext == ".html") res.set_header("Content-Security-Policy", assets.policy());
      res.set_content(body, type);
    });
  }

  server.Get(R"(/.*)", [&](const httplib::Request& req, httplib::Response& res) {
    to_httplib(assets.serve(origin + req.target), res);
  });

  std::cout << "interface " << origin << "/\n"
            << "bridge-script " << origin << "/__bridge.js\n"
            << "data " << data << "\n"
            << std::flush;
  return server.listen_after_bind() ? 0 : 1;
}
