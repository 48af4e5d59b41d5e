/*
 * Implements the Dom interface by naming elements through string ids, so this class has no element
 * pointers to keep valid. Calls with an immediate answer return it directly. Listeners, observers,
 * animations and clipboard writes answer later, so their callbacks wait in maps under integer ids.
 * JS comes back through the public methods that are not overrides: dispatch selects by type and
 * phase, while the others carry the id of the entry they concern.
 */
#pragma once
#include <functional>
#include <map>
#include <string>

#include "game/browser/dom.h"

namespace qwib {

// The document through web/lib/dom.js.
class WebDomImpl final : public Dom {
 public:
  WebDomImpl();
  ~WebDomImpl() override;

  bool hasDocument() override;
  bool exists(std::string_view id) override;
  bool createElement(std::string_view parentId, std::string_view tag, std::string_view id) override;
  void removeElement(std::string_view id) override;
  bool setMarkup(std::string_view id, const Markup& markup) override;
  bool appendMarkup(std::string_view id, const Markup& markup) override;
  bool setText(std::string_view id, std::string_view text) override;
  bool setAttribute(std::string_view id, std::string_view name, std::string_view value) override;
  bool removeAttribute(std::string_view id, std::string_view name) override;
  // The optional result lets a caller tell a missing value from an empty text.
  std::optional<std::string> getAttribute(std::string_view id, std::string_view name) override;
  bool setClass(std::string_view id, std::string_view name, bool on) override;
  bool hasClass(std::string_view id, std::string_view name) override;
  bool setStyle(std::string_view id, std::string_view property, std::string_view value) override;
  bool setTextClassAndStyles(std::string_view id, std::string_view text, std::string_view className,
                             const StyleWrites& styles) override;
  bool focus(std::string_view id) override;
  std::optional<double> scrollTop(std::string_view id) override;
  void setScrollTop(std::string_view id, double top) override;
  std::string activeElementId() override;
  bool setInert(std::string_view id, bool inert) override;
  int makeBodyChildrenInert() override;
  std::optional<std::string> metaContent(std::string_view name) override;
  std::string browserLanguage() override;
  ListenerId addEventListener(std::string_view type, Handler handler, bool capture = false) override;
  void removeEventListener(ListenerId id) override;
  std::optional<DomRect> boundingClientRect(std::string_view id) override;
  // No event is passed to the eventTarget queries, so the target has to come from state outside
  // their arguments.
  bool eventTargetClosest(std::string_view selector) override;
  bool eventTargetInScrollable() override;
  std::string eventTargetClosestId(std::string_view selector) override;
  std::optional<DomLayout> layout(std::string_view id) override;
  std::optional<std::string> computedStyle(std::string_view id, std::string_view property) override;
  std::optional<std::string> inputValue(std::string_view id) override;
  std::string inlineStyle(std::string_view id, std::string_view property) override;
  std::vector<std::string> queryIds(std::string_view selector) override;
  bool containsElement(std::string_view ancestorId, std::string_view id) override;
  ObserverId observeAddedChildren(std::string_view id,
                                  std::function<void(const std::vector<std::string>&)> onAdded) override;
  ObserverId observeResize(std::string_view id, std::function<void()> onResize) override;
  void disconnectObserver(ObserverId id) override;
  AnimationId animate(std::string_view id, const DomAnimation& animation, std::function<void()> onFinish) override;
  void cancelAnimation(AnimationId id) override;
  bool showPopover(std::string_view id) override;
  void hidePopover(std::string_view id) override;
  bool setPointerCapture(std::string_view id, int pointerId) override;
  void releasePointerCapture(std::string_view id, int pointerId) override;
  void writeClipboardText(std::string_view text, std::function<void(bool)> done) override;
  bool copyTextWithCommand(std::string_view text) override;
  bool openWindow(std::string_view url, std::string_view target, std::string_view features) override;

  // Called by the JS listener: hands the record to the handlers of its type and phase.
  int dispatch(bool capture, DomEvent& event);
  // Called by the JS observers, animations and clipboard.
  void observed(int observerId, const std::vector<std::string>& ids);
  void animationFinished(int animationId);
  void clipboardDone(int callId, bool ok);

 private:
  // One registration. dispatch is given a phase and an event but no listener id, so the type and
  // phase have to be stored beside the handler for it to choose by.
  struct Listener {
    std::string type;
    bool capture;
    Handler handler;
  };
  // A std::map walks its keys in ascending order, so with ids that count up, older registrations
  // come first.
  std::map<ListenerId, Listener> listeners_;
  // The four counters are independent: the number 1 can stand for a listener, an observer, an
  // animation and a clipboard call at once. An id has a meaning only together with its own map.
  ListenerId nextId_ = 1;
  // Serves both kinds of observer, because observeAddedChildren and observeResize return the same
  // id type and disconnectObserver takes either. The two functions differ in shape: one receives a
  // list of strings, the other no arguments.
  struct Observer {
    std::function<void(const std::vector<std::string>&)> onAdded;
    std::function<void()> onResize;
  };
  std::map<int, Observer> observers_;
  int nextObserver_ = 1;
  // The onFinish callbacks, under the number that animationFinished receives.
  std::map<int, std::function<void()>> animations_;
  int nextAnimation_ = 1;
  // The done callbacks of writeClipboardText. That method returns no id, so a caller has nothing
  // with which to withdraw its callback.
  std::map<int, std::function<void(bool)>> clipboard_;
  int nextClipboard_ = 1;
};

}  // namespace qwib
