// The window, its web view, the two URI schemes, the message channel and the save dialog.
#include "app.h"

#include <glib-unix.h>
#include <gtk/gtk.h>
#include <webkit/webkit.h>

#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "bridge.h"
#include "bridge_script.h"
#include "folders.h"
#include "gobject.h"
#include "identity.h"
#include "invoke_key.h"
#include "url.h"
#include "webview_setup.h"

namespace larkpage::gtk {
namespace {

constexpr char kPageScheme[] = "larkpage";
constexpr char kPageOrigin[] = "larkpage://localhost";
constexpr char kBridgeScheme[] = "ipc";
constexpr char kBridgeOrigin[] = "ipc://localhost";
constexpr char kBridgeEndpoint[] = "ipc://localhost/";
constexpr char kChannel[] = "larkpage";
constexpr char kOsName[] = "linux";
constexpr int kWidth = 1320, kHeight = 860, kMinWidth = 900, kMinHeight = 600;
// Before the window goes the page writes what it holds; a page that does not answer within the
// bound does not keep the window open.
constexpr guint kFlushBoundMs = 2000;
constexpr char kFlushScript[] =
    "const flush = window.__larkpageFlush;"
    "return typeof flush === 'function' ? await flush() : true;";

using UserScript = Boxed<WebKitUserScript, webkit_user_script_unref>;

// The request as the core takes it. The body stream is readable only inside the scheme callback,
// so it is read whole here; a failed read fails the request rather than passing on a short body.
Result<HttpRequest, Error> to_request(WebKitURISchemeRequest* request) {
  HttpRequest out;
  if (const char* method = webkit_uri_scheme_request_get_http_method(request)) out.method = method;
  out.url = webkit_uri_scheme_request_get_uri(request);
  if (SoupMessageHeaders* headers = webkit_uri_scheme_request_get_http_headers(request)) {
    soup_message_headers_foreach(
        headers,
        [](const char* name, const char* value, gpointer data) {
          static_cast<Headers*>(data)->emplace_back(name, value);
        },
        &out.headers);
  }
  const auto body = adopt(webkit_uri_scheme_request_get_http_body(request));
  if (!body) return out;
  char chunk[64 * 1024];
  for (;;) {
    GError* error = nullptr;
    const gssize n = g_input_stream_read(body.get(), chunk, sizeof chunk, nullptr, &error);
    if (n < 0) return fail_with(Error(error));
    if (n == 0) return out;
    out.body.append(chunk, static_cast<size_t>(n));
  }
}

void finish(WebKitURISchemeRequest* request, HttpResponse response) {
  auto* body = new std::string(std::move(response.body));
  GBytes* bytes = g_bytes_new_with_free_func(
      body->data(), body->size(), [](gpointer p) { delete static_cast<std::string*>(p); }, body);
  auto stream = adopt(g_memory_input_stream_new_from_bytes(bytes));
  const auto length = static_cast<gint64>(g_bytes_get_size(bytes));
  g_bytes_unref(bytes);

  auto reply = adopt(webkit_uri_scheme_response_new(stream.get(), length));
  webkit_uri_scheme_response_set_status(reply.get(), static_cast<guint>(response.status), nullptr);
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : response.headers) {
    soup_message_headers_append(headers, name.c_str(), value.c_str());
    // NOTE: the content type must be set both ways: the header alone is not used for loading,
    // the setter alone does not show as a header to the page.
    if (g_ascii_strcasecmp(name.c_str(), "Content-Type") == 0) {
      webkit_uri_scheme_response_set_content_type(reply.get(), value.c_str());
    }
  }
  webkit_uri_scheme_response_set_http_headers(reply.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, reply.get());
}

class Program final : public Platform {
 public:
  Program(const AppOptions& options, const std::string& key, Rendering rendering)
      : options_(options),
        rendering_(rendering),
        assets_(*options.assets, kBridgeOrigin, kPageOrigin),
        bridge_(BridgeConfig{key, kPageOrigin, app_data_dir()}, *this),
        script_(bridge_script(*options.assets, key, kBridgeEndpoint, kOsName)) {}

  void activate(GtkApplication* app) {
    WebKitWebContext* context = webkit_web_context_get_default();
    enable_spell_checking_when_idle(context);
    register_scheme(context, kPageScheme, &Program::serve_page);
    register_scheme(context, kBridgeScheme, &Program::serve_bridge);

    const std::string data = webview_data_dir().string();
    const std::string cache = (webview_data_dir() / "cache").string();
    auto session = adopt(webkit_network_session_new(data.c_str(), cache.c_str()));

    auto content = adopt(webkit_user_content_manager_new());
    const UserScript script(
        webkit_user_script_new(script_.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                               WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
    webkit_user_content_manager_add_script(content.get(), script.get());
    if (!options_.extra_script.empty()) {
      const UserScript extra(webkit_user_script_new(
          options_.extra_script.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
          WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, nullptr, nullptr));
      webkit_user_content_manager_add_script(content.get(), extra.get());
    }
    g_signal_connect(content.get(), (std::string("script-message-received::") + kChannel).c_str(),
                     G_CALLBACK(&Program::on_message), this);
    webkit_user_content_manager_register_script_message_handler(content.get(), kChannel, nullptr);

    view_ = WEBKIT_WEB_VIEW(g_object_new(WEBKIT_TYPE_WEB_VIEW, "web-context", context,
                                         "network-session", session.get(), "user-content-manager",
                                         content.get(), nullptr));

    apply_rendering_features(webkit_web_view_get_settings(view_), rendering_);

    window_ = GTK_WINDOW(gtk_application_window_new(app));
    gtk_window_set_title(window_, kProductName.data());
    gtk_window_set_icon_name(window_, kAppId.data());
    gtk_window_set_default_size(window_, kWidth, kHeight);
    gtk_widget_set_size_request(GTK_WIDGET(window_), kMinWidth, kMinHeight);
    gtk_window_set_child(window_, GTK_WIDGET(view_));
    g_signal_connect(window_, "close-request", G_CALLBACK(&Program::on_close_request), this);
    g_signal_connect(window_, "destroy", G_CALLBACK(&Program::on_window_destroyed), this);
    if (keeps_frame_memory(rendering_)) keep_frame_memory(window_);

    const std::string uri = std::string(kPageOrigin) + "/" + options_.page;
    webkit_web_view_load_uri(view_, uri.c_str());
    gtk_window_present(window_);
  }

  // The page flushes before the window closes: on logout (the session manager asks first, and the
  // application's shutdown catches a quit without asking) and on SIGTERM.
  void watch_session(GtkApplication* app) {
    app_ = app;
    g_object_set(app, "register-session", TRUE, nullptr);
    g_signal_connect(app, "query-end", G_CALLBACK(&Program::on_query_end), this);
    g_signal_connect(app, "shutdown", G_CALLBACK(&Program::on_shutdown), this);
    sigterm_source_ = g_unix_signal_add(SIGTERM, &Program::on_sigterm, this);
  }

  ~Program() override {
    if (sigterm_source_ != 0) g_source_remove(sigterm_source_);
    if (flush_timer_ != 0) g_source_remove(flush_timer_);
    if (flush_cancel_) g_cancellable_cancel(flush_cancel_.get());  // its callback then leaves us be
  }

  void show_save_dialog(SaveDialogRequest request, SaveDialogAnswer answer) override {
    GtkFileChooserNative* dialog =
        gtk_file_chooser_native_new(request.title ? request.title->c_str() : nullptr, window_,
                                    GTK_FILE_CHOOSER_ACTION_SAVE, nullptr, nullptr);
    gtk_native_dialog_set_modal(GTK_NATIVE_DIALOG(dialog), TRUE);
    GtkFileChooser* chooser = GTK_FILE_CHOOSER(dialog);
    if (request.default_path) {
      const std::filesystem::path suggested(*request.default_path);
      if (suggested.has_parent_path() && suggested.is_absolute()) {
        auto folder = adopt(g_file_new_for_path(suggested.parent_path().c_str()));
        gtk_file_chooser_set_current_folder(chooser, folder.get(), nullptr);
      }
      gtk_file_chooser_set_current_name(chooser, suggested.filename().c_str());
    }
    for (const auto& [name, extensions] : request.filters) {
      auto filter = adopt(gtk_file_filter_new());
      gtk_file_filter_set_name(filter.get(), name.c_str());
      for (const auto& ext : extensions) gtk_file_filter_add_suffix(filter.get(), ext.c_str());
      gtk_file_chooser_add_filter(chooser, filter.get());
    }
    // Freed with the handler, that is with the dialog, whether or not it ever answers.
    g_signal_connect_data(
        dialog, "response", G_CALLBACK(&Program::on_dialog_response),
        new SaveDialogAnswer(std::move(answer)),
        [](gpointer data, GClosure*) { delete static_cast<SaveDialogAnswer*>(data); },
        GConnectFlags{});
    gtk_native_dialog_show(GTK_NATIVE_DIALOG(dialog));
  }

 private:
  void register_scheme(WebKitWebContext* context, const char* scheme,
                       WebKitURISchemeRequestCallback callback) {
    webkit_web_context_register_uri_scheme(context, scheme, callback, this, nullptr);
    WebKitSecurityManager* security = webkit_web_context_get_security_manager(context);
    webkit_security_manager_register_uri_scheme_as_secure(security, scheme);
    webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme);
  }

  static void serve_page(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Program*>(data);
    finish(request, self->assets_.serve(webkit_uri_scheme_request_get_uri(request)));
  }

  static void serve_bridge(WebKitURISchemeRequest* request, gpointer data) {
    auto* self = static_cast<Program*>(data);
    Result<HttpRequest, Error> read = to_request(request);
    // A body cut short fails the request as a whole; the page then sends it over the channel.
    if (!read) return webkit_uri_scheme_request_finish_error(request, read.error().get());
    HttpRequest http = std::move(read).value();
    if (self->options_.on_request) self->options_.on_request(http.url);
    // The origin is what the web view says the page is, never a claim in the body.
    Caller caller{std::string(find_header(http.headers, "Origin").value_or("")),
                  std::string(kWindowLabel)};
    if (webkit_uri_scheme_request_get_web_view(request) != self->view_) caller.window_label.clear();
    auto pending = std::shared_ptr<WebKitURISchemeRequest>(
        WEBKIT_URI_SCHEME_REQUEST(g_object_ref(request)), g_object_unref);
    self->bridge_.handle_http(http, caller, [pending](HttpResponse response) {
      finish(pending.get(), std::move(response));
    });
  }

  static void on_message(WebKitUserContentManager*, JSCValue* value, gpointer data) {
    auto* self = static_cast<Program*>(data);
    GString text(jsc_value_to_string(value));
    if (self->options_.on_request) self->options_.on_request("message");
    const char* uri = webkit_web_view_get_uri(self->view_);
    Caller caller{std::string(origin_of(uri ? uri : "")), std::string(kWindowLabel)};
    WebKitWebView* view = self->view_;
    self->bridge_.handle_message(text.get(), caller, [view](std::string script) {
      webkit_web_view_evaluate_javascript(view, script.data(), static_cast<gssize>(script.size()),
                                          nullptr, nullptr, nullptr, nullptr, nullptr);
    });
  }

  static void on_dialog_response(GtkNativeDialog* dialog, int response, gpointer data) {
    // Moved out so that it runs at most once; the handler's destroy notify frees the rest.
    const SaveDialogAnswer answer = std::move(*static_cast<SaveDialogAnswer*>(data));
    std::optional<std::filesystem::path> chosen;
    if (response == GTK_RESPONSE_ACCEPT) {
      auto file = adopt(gtk_file_chooser_get_file(GTK_FILE_CHOOSER(dialog)));
      if (file) {
        GString path(g_file_get_path(file.get()));
        if (path) chosen = std::filesystem::path(path.get());
      }
    }
    // Escape answers GTK_RESPONSE_DELETE_EVENT rather than CANCEL: everything else is a cancel.
    answer(chosen);
    g_object_unref(dialog);  // the last reference: the dialog goes, and the handler with it
  }

  // ---- closing: the page writes what it holds first, within kFlushBoundMs ----

  // Asks the page to flush and runs then once it has answered or the bound has passed. A flush
  // already under way is not started again; its end runs every waiting then.
  void flush_page(std::function<void()> then) {
    flush_waiters_.push_back(std::move(then));
    if (flush_cancel_) return;
    if (view_ == nullptr) {
      flush_finished();
      return;
    }
    flush_cancel_ = adopt(g_cancellable_new());
    flush_timer_ = g_timeout_add(kFlushBoundMs, &Program::on_flush_timeout, this);
    webkit_web_view_call_async_javascript_function(view_, kFlushScript, -1, nullptr, nullptr,
                                                   nullptr, flush_cancel_.get(),
                                                   &Program::on_flushed, this);
  }

  void flush_finished() {
    if (flush_timer_ != 0) g_source_remove(flush_timer_);
    flush_timer_ = 0;
    flush_cancel_.reset();
    auto waiters = std::move(flush_waiters_);
    flush_waiters_.clear();
    for (auto& then : waiters) then();
  }

  static void on_flushed(GObject* source, GAsyncResult* result, gpointer data) {
    GError* error = nullptr;
    if (JSCValue* value = webkit_web_view_call_async_javascript_function_finish(
            WEBKIT_WEB_VIEW(source), result, &error)) {
      g_object_unref(value);
    }
    // Cancelled means the bound ran out and the waiters have run already; data may be gone.
    const bool cancelled = g_error_matches(error, G_IO_ERROR, G_IO_ERROR_CANCELLED);
    g_clear_error(&error);
    if (!cancelled) static_cast<Program*>(data)->flush_finished();
  }

  static gboolean on_flush_timeout(gpointer data) {
    auto* self = static_cast<Program*>(data);
    self->flush_timer_ = 0;
    g_cancellable_cancel(self->flush_cancel_.get());
    self->flush_finished();
    return G_SOURCE_REMOVE;
  }

  // Without a window yet (a signal during start-up) there is nothing to flush: quit.
  void close_window() {
    if (window_ != nullptr) {
      gtk_window_destroy(window_);
    } else if (app_ != nullptr) {
      g_application_quit(G_APPLICATION(app_));
    }
  }

  static gboolean on_close_request(GtkWindow*, gpointer data) {
    auto* self = static_cast<Program*>(data);
    if (self->closing_) return TRUE;  // the first close is under way
    self->closing_ = true;
    self->flush_page([self] { self->close_window(); });
    return TRUE;
  }

  static void on_window_destroyed(GtkWidget*, gpointer data) {
    auto* self = static_cast<Program*>(data);
    self->window_ = nullptr;
    self->view_ = nullptr;
  }

  static void on_query_end(GtkApplication* app, gpointer data) {
    auto* self = static_cast<Program*>(data);
    if (self->window_ == nullptr) return;
    // The user may yet cancel the logout: flush, but keep the window.
    const guint cookie = gtk_application_inhibit(app, self->window_, GTK_APPLICATION_INHIBIT_LOGOUT,
                                                 "Saving your writing");
    self->flush_page([app, cookie] {
      if (cookie != 0) gtk_application_uninhibit(app, cookie);
    });
  }

  // The main loop has stopped with the window still open: flush on a loop of our own.
  static void on_shutdown(GApplication*, gpointer data) {
    auto* self = static_cast<Program*>(data);
    if (self->window_ == nullptr || self->closing_) return;
    self->closing_ = true;
    bool done = false;
    self->flush_page([&done] { done = true; });
    while (!done) g_main_context_iteration(nullptr, TRUE);
  }

  static gboolean on_sigterm(gpointer data) {
    auto* self = static_cast<Program*>(data);
    if (!self->closing_) {
      self->closing_ = true;
      self->flush_page([self] { self->close_window(); });
    }
    return G_SOURCE_CONTINUE;
  }

  const AppOptions& options_;
  const Rendering rendering_;
  AssetServer assets_;
  Bridge bridge_;
  std::string script_;
  GtkWindow* window_ = nullptr;    // owned by the application
  WebKitWebView* view_ = nullptr;  // owned by the window
  GtkApplication* app_ = nullptr;  // outlives the program
  bool closing_ = false;
  Ref<GCancellable> flush_cancel_;
  guint flush_timer_ = 0;
  guint sigterm_source_ = 0;
  std::vector<std::function<void()>> flush_waiters_;
};

}  // namespace

namespace {

int start_failed(const std::string& description) {
  std::fprintf(stderr, "error while running Larkpage: %s\n", description.c_str());
  return 101;
}

}  // namespace

int run_app(const AppOptions& options) {
  const Result<std::string> key = make_invoke_key();
  if (!key) return start_failed(key.error());
  prepare_display();
  if (!gtk_init_check()) {
    const char* display = g_getenv("DISPLAY");
    return start_failed(std::string("cannot open display ") + (display ? display : "(unset)"));
  }
  const Rendering rendering = choose_rendering();
  preload_for_web_processes();
  auto app = adopt(gtk_application_new(kAppId.data(), G_APPLICATION_NON_UNIQUE));
  Program program(options, *key, rendering);
  program.watch_session(app.get());
  g_signal_connect(app.get(), "activate", G_CALLBACK(+[](GtkApplication* a, gpointer data) {
                     static_cast<Program*>(data)->activate(a);
                   }),
                   &program);
  return g_application_run(G_APPLICATION(app.get()), 0, nullptr);
}

}  // namespace larkpage::gtk
