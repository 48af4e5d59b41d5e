#pragma once
// The page's window: its events, its place among frames, its address and messages
// to the windows around it.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "game/base/json.h"

namespace qwib {

struct WindowEvent {
  std::string type;
};

enum class MessageTarget { Parent, Top, Opener };

class Windows {
 public:
  using ListenerId = int;

  virtual ~Windows() = default;

  // Events dispatched on window by name ("blur", "resize", the host's
  // "qwib-desktop-close-requested").
  virtual ListenerId addEventListener(std::string_view type, std::function<void(const WindowEvent&)> handler) = 0;
  virtual void removeEventListener(ListenerId id) = 0;

  // The page runs in a frame (its parent is not itself).
  virtual bool isFramed() = 0;
  virtual bool hasOpener() = 0;
  // postMessage of a JSON value; false when there is no such window or posting threw.
  virtual bool postMessage(MessageTarget target, const Json& message, std::string_view targetOrigin) = 0;

  // document.referrer, empty when there is none.
  virtual std::string referrer() = 0;
  // The referrer's origin as the browser's URL parser gives it ("null" for an opaque
  // one); nullopt without a referrer or when it does not parse.
  virtual std::optional<std::string> referrerOrigin() = 0;
  virtual std::string locationHref() = 0;
  // The first value of a query-string parameter (URLSearchParams.get).
  virtual std::optional<std::string> queryParameter(std::string_view name) = 0;
  virtual void reload() = 0;
  // console.log of one text.
  virtual void consoleLog(std::string_view text) = 0;
  // window.confirm: true when the player accepted; false when declined or the page cannot ask.
  virtual bool confirm(std::string_view /*message*/) { return false; }
};

}  // namespace qwib
