#include <atomic>

#include "game/base/js_text.h"
#include "src/main/invoke_call.h"
#include "src/main/invoke_message.h"
#include "src/webview/shell_internal.h"

namespace qwib::host {
namespace {

constexpr const char* kChannelName = "qwib";

// The page's invoke channel, in the top frame of the app's pages only: frames get
// neither the object nor the token, so the raw message handler (which WebKit puts
// in every frame) answers them "invoke_not_allowed". Calls and replies travel as
// JSON text: WebKit's value transport does not keep member order, and a text's size
// and nesting are checked before anything is built from it.
std::string channelScript(const std::string& token) {
  return R"JS((function () {
  "use strict";
  var handlers = window.webkit && window.webkit.messageHandlers;
  var handler = handlers && handlers.qwib;
  if (!handler) return;
  var post = handler.postMessage.bind(handler);
  var parse = JSON.parse;
  var stringify = JSON.stringify;
  var invoke = function (cmd, args) {
    try {
      return post(stringify({ token: ")JS" +
         token + R"JS(", cmd: cmd, args: args === undefined ? {} : args }))
        .then(function (text) { return parse(text); });
    } catch (e) {
      return Promise.reject(e);
    }
  };
  Object.defineProperty(window, "qwibShell", { value: Object.freeze({ invoke: invoke }) });
})();)JS";
}

// Answers a page's promise. WebKit objects are touched on the main thread only; an
// answer from a task travels there first.
class GtkInvokeReply : public InvokeReply {
 public:
  GtkInvokeReply(WebKitScriptMessageReply* reply, JSCContext* context)
      : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

  ~GtkInvokeReply() override {
    if (!answered_.exchange(true)) finish(false, "the host dropped the call");
  }

  void resolve(Json value) override {
    if (answered_.exchange(true)) return;
    finish(true, js::stringify(value));
  }

  void reject(std::string text) override {
    if (answered_.exchange(true)) return;
    finish(false, std::move(text));
  }

 private:
  void finish(bool ok, std::string text) {
    WebKitScriptMessageReply* reply = reply_;
    JSCContext* context = context_;
    runOnMain([reply, context, ok, text = std::move(text)] {
      if (ok) {
        JSCValue* value = jsc_value_new_string(context, text.c_str());
        webkit_script_message_reply_return_value(reply, value);
        g_object_unref(value);
      } else {
        webkit_script_message_reply_return_error_message(reply, text.c_str());
      }
      webkit_script_message_reply_unref(reply);
      g_object_unref(context);
    });
    reply_ = nullptr;
    context_ = nullptr;
  }

  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
  std::atomic<bool> answered_{false};
};

struct ChannelTarget {
  WebShell::Impl* shell;
  std::string label;
};

gboolean onScriptMessage(WebKitUserContentManager*, JSCValue* value, WebKitScriptMessageReply* reply, gpointer data) {
  auto* target = static_cast<ChannelTarget*>(data);
  WebShell::Impl& shell = *target->shell;
  auto it = shell.windows.find(target->label);
  if (it == shell.windows.end() || !it->second->alive()) {
    webkit_script_message_reply_return_error_message(reply, "the calling window is gone");
    return TRUE;
  }
  std::shared_ptr<GtkHostWindow> window = it->second;

  // The channel sends text. Anything else is no call of its own and is refused
  // unread: turning a value into JSON here would walk all of it, however deep.
  if (!jsc_value_is_string(value)) {
    webkit_script_message_reply_return_error_message(reply, "invoke_not_allowed");
    return TRUE;
  }
  char* json = jsc_value_to_string(value);
  auto message = parseInvokeMessage(json ? json : "");
  g_free(json);
  if (!message.ok()) {
    webkit_script_message_reply_return_error_message(reply, message.error().c_str());
    return TRUE;
  }

  // Only the top frame of the app's own pages holds the token.
  const char* uri = webkit_web_view_get_uri(window->view());
  if (!invokeTokenMatches(message.value().token, shell.invokeToken) || !uri || !g_str_has_prefix(uri, kAppOrigin)) {
    webkit_script_message_reply_return_error_message(reply, "invoke_not_allowed");
    return TRUE;
  }

  InvokeCall call;
  call.command = message.value().command;
  call.args = std::move(message.value().args);
  call.window = window;
  call.reply = std::make_shared<GtkInvokeReply>(reply, jsc_value_get_context(value));
  auto answer = call.reply;
  std::string command = call.command;
  if (!shell.handlers.invoke || !shell.handlers.invoke(std::move(call)))
    answer->reject("command " + command + " is not a host command");
  return TRUE;
}

}  // namespace

void WebShell::Impl::attachInvokeChannel(GtkHostWindow& window, WebKitUserContentManager* manager) {
  webkit_user_content_manager_register_script_message_handler_with_reply(manager, kChannelName, nullptr);
  std::string source = channelScript(invokeToken);
  const char* const appPages[] = {"qwib://app/*", nullptr};
  WebKitUserScript* script = webkit_user_script_new(source.c_str(), WEBKIT_USER_CONTENT_INJECT_TOP_FRAME,
                                                    WEBKIT_USER_SCRIPT_INJECT_AT_DOCUMENT_START, appPages, nullptr);
  webkit_user_content_manager_add_script(manager, script);
  webkit_user_script_unref(script);
  auto* target = new ChannelTarget{this, window.label()};
  g_signal_connect_data(
      manager, "script-message-with-reply-received::qwib", G_CALLBACK(onScriptMessage), target,
      [](gpointer data, GClosure*) { delete static_cast<ChannelTarget*>(data); }, GConnectFlags(0));
}

}  // namespace qwib::host
