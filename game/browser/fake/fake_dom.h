#pragma once
// An in-memory document for native tests and headless runs: a small element
// tree that reads the builder's markup, with focus, inert and delegated events
// that behave as the browser's do.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "game/browser/dom.h"

namespace qwib {

class FakeDom final : public Dom {
 public:
  struct Node {
    bool isText = false;
    std::string text;  // text nodes
    std::string tag;   // elements, lower-case
    bool html = true;  // false inside <svg> and <math>
    std::vector<std::pair<std::string, std::string>> attributes;
    std::map<std::string, std::string> style;
    double scrollTop = 0;
    Node* parent = nullptr;
    std::vector<std::unique_ptr<Node>> children;

    std::optional<std::string> attribute(std::string_view name) const;
    void setAttribute(std::string_view name, std::string_view value);
    void removeAttribute(std::string_view name);
    std::string textContent() const;
    // Child elements only, in order.
    std::vector<Node*> elementChildren() const;
  };

  FakeDom();  // <html><head></head><body></body></html>

  // Dom
  bool hasDocument() override { return hasDocument_; }
  bool exists(std::string_view id) override { return find(id) != nullptr; }
  bool createElement(std::string_view parentId, std::string_view tag, std::string_view id) override;
  void removeElement(std::string_view id) override;
  bool setMarkup(std::string_view id, const Markup& markup) override;
  bool appendMarkup(std::string_view id, const Markup& markup) override;
  bool setText(std::string_view id, std::string_view text) override;
  bool setAttribute(std::string_view id, std::string_view name, std::string_view value) override;
  bool removeAttribute(std::string_view id, std::string_view name) override;
  std::optional<std::string> getAttribute(std::string_view id, std::string_view name) override;
  bool setClass(std::string_view id, std::string_view name, bool on) override;
  bool hasClass(std::string_view id, std::string_view name) override;
  bool setStyle(std::string_view id, std::string_view property, std::string_view value) override;
  bool focus(std::string_view id) override;
  // The offset lives on the element, as in a browser: one written anew starts at the top. No
  // layout here, so nothing caps it above; a test scrolls an element the same way.
  std::optional<double> scrollTop(std::string_view id) override;
  void setScrollTop(std::string_view id, double top) override;
  std::string activeElementId() override;
  bool setInert(std::string_view id, bool inert) override;
  int makeBodyChildrenInert() override;
  std::optional<std::string> metaContent(std::string_view name) override;
  std::string browserLanguage() override { return browserLanguage_; }
  ListenerId addEventListener(std::string_view type, Handler handler, bool capture = false) override;
  void removeEventListener(ListenerId id) override;
  // Rectangles are set by the test (setBoundingClientRect).
  std::optional<DomRect> boundingClientRect(std::string_view id) override;
  // Simple selectors only: a comma list of tag, #id, .class and [attr] / [attr="value"]
  // compounds ("button.qwib-btn", "[data-allow-select=\"true\"]"); no combinators.
  bool eventTargetClosest(std::string_view selector) override;
  // A node whose style overflow-y is "auto" or "scroll" counts as scrolling.
  bool eventTargetInScrollable() override;
  std::string eventTargetClosestId(std::string_view selector) override;
  // Layout is scripted per element (setLayout); an unscripted element has a zero box.
  std::optional<DomLayout> layout(std::string_view id) override;
  // Scripted values first (setComputedStyle), else the inline value.
  std::optional<std::string> computedStyle(std::string_view id, std::string_view property) override;
  std::string inlineStyle(std::string_view id, std::string_view property) override;
  std::vector<std::string> queryIds(std::string_view selector) override;
  bool containsElement(std::string_view ancestorId, std::string_view id) override;
  // Added children are reported at once, after the change that added them.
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

  // Scripting the document.
  Node* find(std::string_view id);  // by id, or kDocumentElement / kBody
  // The first element at or below `root`, in document order, that `match` accepts.
  static Node* findFirst(Node& root, const std::function<bool(Node&)>& match);
  Node& body() { return *body_; }
  Node& head() { return *head_; }
  Node& documentElement() { return *root_; }
  // Parses markup (the builder's, or a test's own in the same well-formed subset)
  // and appends it to the element.
  void appendHtml(Node& parent, std::string_view html);
  Node& appendText(Node& parent, std::string_view text);
  void setHasDocument(bool on) { hasDocument_ = on; }
  void setBoundingClientRect(std::string_view id, DomRect rect) { rects_[std::string(id)] = rect; }
  // Calls that change the document (elements, markup, text, attributes, classes,
  // styles), counted whether or not they found their element.
  int writeCount() const { return writeCount_; }
  // Whether the node or an ancestor matches the selector list (the subset above).
  static bool closestMatches(const Node& node, std::string_view selector);
  void setBrowserLanguage(std::string language) { browserLanguage_ = std::move(language); }
  // The element, or one of its ancestors, is inert.
  bool isInert(const Node& node) const;
  // The node and its descendants as HTML, for assertions.
  static std::string serialize(const Node& node);

  // Dispatches an event at a node, the record built as the browser glue builds it
  // (target = nearest element with an id or data-action; its data-* as dataset
  // names). Capture listeners run first; events that do not bubble reach only
  // them. Returns the record after the handlers.
  DomEvent dispatch(Node& target, DomEvent init);
  // What the player does: nothing when the element is missing or inert, as in a browser.
  std::optional<DomEvent> userEvent(std::string_view id, DomEvent init);
  std::optional<DomEvent> click(std::string_view id);

  // Scripting layout, observers, animations, popovers, the clipboard and popups.
  void setLayout(std::string_view id, DomLayout box) { layouts_[std::string(id)] = std::move(box); }
  void setComputedStyle(std::string_view id, std::string_view property, std::string value) {
    computed_[std::string(id)][std::string(property)] = std::move(value);
  }
  // Runs the resize observers of the element.
  void resizeElement(std::string_view id);
  struct Animation {
    std::string elementId;
    DomAnimation animation;
    std::function<void()> onFinish;
    bool running = true;
  };
  void setAnimateSupported(bool on) { animateSupported_ = on; }
  const std::map<AnimationId, Animation>& animations() const { return animations_; }
  int runningAnimations(std::string_view elementId) const;
  // Finishes a running animation and runs its onFinish.
  void finishAnimation(AnimationId id);
  void setPopoverSupported(bool on) { popoverSupported_ = on; }
  bool isPopoverShown(std::string_view id) const { return popovers_.count(std::string(id)) > 0; }
  std::optional<int> pointerCapture(std::string_view id) const;
  enum class ClipboardAccess { Granted, Denied, Absent };
  void setClipboardAccess(ClipboardAccess access) { clipboardAccess_ = access; }
  void setCommandCopyWorks(bool on) { commandCopyWorks_ = on; }
  const std::string& clipboardText() const { return clipboardText_; }
  struct OpenedWindow {
    std::string url, target, features;
  };
  const std::vector<OpenedWindow>& openedWindows() const { return opened_; }

 private:
  struct Listener {
    std::string type;
    bool capture;
    Handler handler;
  };
  void runListeners(DomEvent& event, bool capture);
  // Reports the children added to `parent` from index `from` to its observers.
  void reportAdded(Node& parent, size_t from);

  std::unique_ptr<Node> rootOwner_;
  Node* root_;
  Node* head_;
  Node* body_;
  Node* focused_ = nullptr;
  Node* eventNode_ = nullptr;  // the node of the event being dispatched
  // Nodes removed while an event is dispatched stay alive, detached, until it ends (as in a
  // browser, a handler may remove the event's own target while later handlers still read it).
  std::vector<std::unique_ptr<Node>> detached_;
  void detach(std::vector<std::unique_ptr<Node>>& from, std::vector<std::unique_ptr<Node>>::iterator at);
  void detachChildren(Node& node);
  std::map<std::string, DomRect, std::less<>> rects_;
  std::map<ListenerId, Listener> listeners_;
  ListenerId nextId_ = 1;
  bool hasDocument_ = true;
  int writeCount_ = 0;
  std::string browserLanguage_ = "en-US";
  std::map<std::string, DomLayout, std::less<>> layouts_;
  std::map<std::string, std::map<std::string, std::string, std::less<>>, std::less<>> computed_;
  struct Observer {
    std::string id;
    bool resize;
    std::function<void(const std::vector<std::string>&)> onAdded;
    std::function<void()> onResize;
  };
  std::map<ObserverId, Observer> observers_;
  ObserverId nextObserver_ = 1;
  std::map<AnimationId, Animation> animations_;
  AnimationId nextAnimation_ = 1;
  bool animateSupported_ = true;
  bool popoverSupported_ = true;
  std::set<std::string> popovers_;
  std::map<std::string, int> captures_;
  ClipboardAccess clipboardAccess_ = ClipboardAccess::Granted;
  bool commandCopyWorks_ = true;
  std::string clipboardText_;
  std::vector<OpenedWindow> opened_;
};

}  // namespace qwib
