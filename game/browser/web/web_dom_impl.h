#pragma once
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
  std::optional<std::string> getAttribute(std::string_view id, std::string_view name) override;
  bool setClass(std::string_view id, std::string_view name, bool on) override;
  bool hasClass(std::string_view id, std::string_view name) override;
  bool setStyle(std::string_view id, std::string_view property, std::string_view value) override;
  bool focus(std::string_view id) override;
  std::string activeElementId() override;
  bool setInert(std::string_view id, bool inert) override;
  int makeBodyChildrenInert() override;
  std::optional<std::string> metaContent(std::string_view name) override;
  std::string browserLanguage() override;
  ListenerId addEventListener(std::string_view type, Handler handler, bool capture = false) override;
  void removeEventListener(ListenerId id) override;
  std::optional<DomRect> boundingClientRect(std::string_view id) override;
  bool eventTargetClosest(std::string_view selector) override;
  bool eventTargetInScrollable() override;

  // Called by the JS listener: hands the record to the handlers of its type and phase.
  int dispatch(bool capture, DomEvent& event);

 private:
  struct Listener {
    std::string type;
    bool capture;
    Handler handler;
  };
  std::map<ListenerId, Listener> listeners_;
  ListenerId nextId_ = 1;
};

}  // namespace qwib
