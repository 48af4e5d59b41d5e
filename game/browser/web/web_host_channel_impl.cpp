#include "game/browser/web/web_host_channel_impl.h"

#include <emscripten/emscripten.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "game/base/js_text.h"
#include "game/base/json_nesting.h"

extern "C" {
int qwib_host_available();
void qwib_host_invoke(int id, const char* command, const char* argsJson);
}

namespace qwib {

namespace {

WebHostChannelImpl* g_channel = nullptr;  // the one instance the JS glue reports to

// A reply is outside input: bounded in size and in nesting before it is parsed.
constexpr size_t kMaxReplyBytes = 32u << 20;
constexpr int kMaxReplyDepth = 256;

}  // namespace

WebHostChannelImpl::WebHostChannelImpl() {
  g_channel = this;
  // Looked up once, as the page starts: a channel that turns up later is no host.
  qwib_host_available();
}
WebHostChannelImpl::~WebHostChannelImpl() {
  if (g_channel == this) g_channel = nullptr;
}

bool WebHostChannelImpl::available() { return qwib_host_available() != 0; }

void WebHostChannelImpl::invoke(std::string_view command, const Json& args, ReplyHandler onReply,
                                ErrorHandler onError) {
  int id = nextId_++;
  pending_.emplace(id, Pending{std::move(onReply), std::move(onError)});
  qwib_host_invoke(id, std::string(command).c_str(), js::stringify(args).c_str());
}

void WebHostChannelImpl::settle(int id, bool ok, std::string text) {
  auto it = pending_.find(id);
  if (it == pending_.end()) return;
  Pending p = std::move(it->second);
  pending_.erase(it);
  if (ok) {
    Json reply = text.size() <= kMaxReplyBytes && jsonNestingWithin(text, kMaxReplyDepth)
                     ? readJsonText(text)
                     : Json(Json::value_t::discarded);
    if (reply.is_discarded()) {
      if (p.onError) p.onError("host_reply_unreadable");
      return;
    }
    if (p.onReply) p.onReply(std::move(reply));
  } else if (p.onError) {
    p.onError(std::move(text));
  }
}

}  // namespace qwib

extern "C" EMSCRIPTEN_KEEPALIVE void qwib_host_settle(int id, int ok, char* text) {
  std::string t = text ? text : "";
  std::free(text);
  if (qwib::g_channel) qwib::g_channel->settle(id, ok != 0, std::move(t));
}
