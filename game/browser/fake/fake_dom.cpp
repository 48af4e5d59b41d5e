/*
 * Holds a page as a tree of owned nodes and addresses its elements by id, so code written against
 * the Dom interface can run without a browser. Markup is parsed into nodes, edits look up their
 * target and change the tree, and edits that add children report the new ids to matching observers
 * before they return. Events are dispatched through a capture pass and then, for types that
 * bubble, a second pass, while the current target is remembered for the selector queries. Raw
 * pointers to the focused node and the event target point into the tree, so each removal has to
 * take care of them first.
 */
#include "game/browser/fake/fake_dom.h"

#include <algorithm>
#include <cctype>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "game/base/ascii.h"
#include "game/base/utf8.h"
#include "game/browser/markup.h"

namespace qwib {

namespace {

using Node = FakeDom::Node;

// Decides both whether the parser waits for an end tag and whether the serializer writes one,
// which keeps the two in step.
bool isVoid(std::string_view tag) {
  static constexpr std::string_view kVoid[] = {"area",  "base", "br",   "col",    "embed", "hr", "img",
                                               "input", "link", "meta", "source", "track", "wbr"};
  return std::find(std::begin(kVoid), std::end(kVoid), tag) != std::end(kVoid);
}

// The character references the builder writes, plus numeric ones.
std::string decodeEntities(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] != '&') {
      out += s[i];
      continue;
    }
    size_t semi = s.find(';', i);
    // An ampersand with no semicolon after it is plain text.
    if (semi == std::string_view::npos) {
      out += s[i];
      continue;
    }
    std::string_view name = s.substr(i + 1, semi - i - 1);
    if (name == "amp")
      out += '&';
    else if (name == "lt")
      out += '<';
    else if (name == "gt")
      out += '>';
    else if (name == "quot")
      out += '"';
    else if (name == "apos")
      out += '\'';
    else if (name.size() > 1 && name[0] == '#') {
      bool hex = name[1] == 'x' || name[1] == 'X';
      // "&#x41;" drops two characters and reads 41 in base 16, while "&#65;" drops one and reads
      // 65 in base 10; both give "A". std::stoul throws when no digits follow.
      appendUtf8(out, static_cast<unsigned>(std::stoul(std::string(name.substr(hex ? 2 : 1)), nullptr, hex ? 16 : 10)));
    } else {
      // An unknown reference is copied through whole, with its ampersand and semicolon.
      out.append(s.substr(i, semi - i + 1));
    }
    i = semi;
  }
  return out;
}

std::string datasetName(std::string_view attribute) {
  std::string out;
  // Starts after the five characters of "data-", so the caller must have checked that prefix.
  // "data-item-id" becomes "itemId"; a hyphen not followed by a lower-case letter is kept.
  for (size_t i = 5; i < attribute.size(); ++i) {
    char c = attribute[i];
    if (c == '-' && i + 1 < attribute.size() && attribute[i + 1] >= 'a' && attribute[i + 1] <= 'z') {
      out += static_cast<char>(attribute[++i] - 32);
    } else {
      out += c;
    }
  }
  return out;
}

// Searches depth first and includes the starting node, so of two elements with the same id the
// earlier one in document order is found.
Node* findById(Node& node, std::string_view id) {
  if (!node.isText) {
    auto v = node.attribute("id");
    if (v && *v == id) return &node;
  }
  for (auto& child : node.children) {
    if (Node* hit = findById(*child, id)) return hit;
  }
  return nullptr;
}

// A node contains itself, and a null node is contained in nothing. Callers that must spare the
// node itself compare it separately.
bool contains(const Node& ancestor, const Node* node) {
  for (; node; node = node->parent) {
    if (node == &ancestor) return true;
  }
  return false;
}

std::vector<std::string> classList(const Node& node) {
  std::vector<std::string> out;
  std::istringstream in(node.attribute("class").value_or(""));
  for (std::string token; in >> token;) out.push_back(token);
  return out;
}

bool bubbles(std::string_view type) {
  static constexpr std::string_view kNoBubble[] = {"focus",      "blur",         "load",         "error", "mouseenter",
                                                   "mouseleave", "pointerenter", "pointerleave", "scroll"};
  return std::find(std::begin(kNoBubble), std::end(kNoBubble), type) == std::end(kNoBubble);
}

bool focusable(const Node& node) {
  // The mere presence of "disabled" rules an element out, whatever its value, and it wins over a
  // tabindex.
  if (node.isText || node.attribute("disabled")) return false;
  if (node.attribute("tabindex")) return true;
  return node.tag == "button" || node.tag == "input" || node.tag == "select" || node.tag == "textarea" ||
         (node.tag == "a" && node.attribute("href"));
}

// Reads the well-formed subset the builder writes: elements with quoted or bare
// attributes, void elements, text with character references, comments.
class MarkupReader {
 public:
  // The caller's parent is the bottom of the stack of open elements. It is never popped, so stray
  // end tags can't make later nodes land outside it.
  MarkupReader(std::string_view html, Node& parent) : s_(html), stack_{&parent} {}

  void run() {
    while (i_ < s_.size()) {
      if (s_.compare(i_, 4, "<!--") == 0) {
        size_t end = s_.find("-->", i_ + 4);
        // A comment that is never closed swallows the rest of the input.
        i_ = end == std::string_view::npos ? s_.size() : end + 3;
      } else if (s_.compare(i_, 2, "</") == 0) {
        closeTag();
      } else if (s_[i_] == '<') {
        openTag();
      } else {
        size_t end = s_.find('<', i_);
        if (end == std::string_view::npos) end = s_.size();
        auto text = std::make_unique<Node>();
        text->isText = true;
        text->text = decodeEntities(s_.substr(i_, end - i_));
        append(std::move(text));
        i_ = end;
      }
    }
  }

 private:
  Node& top() { return *stack_.back(); }
  Node& append(std::unique_ptr<Node> node) {
    node->parent = &top();
    top().children.push_back(std::move(node));
    // The reference outlives later growth of the children vector, because the vector holds
    // pointers and the node itself stays in place. The stack of open elements relies on this.
    return *top().children.back();
  }
  void skipSpace() {
    while (i_ < s_.size() && (s_[i_] == ' ' || s_[i_] == '\n' || s_[i_] == '\t' || s_[i_] == '\r')) ++i_;
  }
  std::string_view name() {
    size_t start = i_;
    while (i_ < s_.size() && s_[i_] != ' ' && s_[i_] != '>' && s_[i_] != '/' && s_[i_] != '=' && s_[i_] != '\n' &&
           s_[i_] != '\t')
      ++i_;
    return s_.substr(start, i_ - start);
  }

  void openTag() {
    ++i_;
    auto node = std::make_unique<Node>();
    node->tag = asciiLower(name());
    if (node->tag.empty()) throw std::invalid_argument("fake dom: unreadable markup");
    // An svg or math element, and everything below it, is marked as not HTML. Void-element rules
    // then don't apply there, and makeBodyChildrenInert passes over such children of the body.
    node->html = top().html && node->tag != "svg" && node->tag != "math";
    bool selfClosing = false;
    for (;;) {
      skipSpace();
      if (i_ >= s_.size()) throw std::invalid_argument("fake dom: unterminated tag");
      if (s_[i_] == '>') {
        ++i_;
        break;
      }
      if (s_.compare(i_, 2, "/>") == 0) {
        i_ += 2;
        selfClosing = true;
        break;
      }
      std::string attrName = asciiLower(name());
      // Besides rejecting bad input, this ends a loop that would otherwise spin, since an empty
      // name moves the position no further.
      if (attrName.empty()) throw std::invalid_argument("fake dom: unreadable attribute");
      std::string value;
      skipSpace();
      if (i_ < s_.size() && s_[i_] == '=') {
        ++i_;
        skipSpace();
        char quote = i_ < s_.size() ? s_[i_] : 0;
        if (quote == '"' || quote == '\'') {
          size_t end = s_.find(quote, i_ + 1);
          if (end == std::string_view::npos) throw std::invalid_argument("fake dom: unterminated attribute");
          value = decodeEntities(s_.substr(i_ + 1, end - i_ - 1));
          i_ = end + 1;
        } else {
          // A bare value ends where a name would, so also at a slash or an equals sign. In
          // href=a/b the value is "a", and the next turn throws at the slash; such values need
          // quotes.
          value = decodeEntities(name());
        }
      }
      // The first of two attributes with the same name wins.
      if (!node->attribute(attrName)) node->attributes.emplace_back(std::move(attrName), std::move(value));
    }
    Node& added = append(std::move(node));
    // Only an element that can still take children is opened. A tag written with "/>" is closed at
    // once, even where HTML would leave it open.
    if (!selfClosing && !(added.html && isVoid(added.tag))) stack_.push_back(&added);
  }

  void closeTag() {
    i_ += 2;
    std::string tag = asciiLower(name());
    size_t end = s_.find('>', i_);
    i_ = end == std::string_view::npos ? s_.size() : end + 1;
    // Searches from the innermost open element outwards and closes everything inside the match
    // too. With parent, div and span open, "</div>" cuts the stack back to the parent alone. An
    // end tag that matches nothing is ignored.
    for (size_t k = stack_.size(); k-- > 1;) {
      if (stack_[k]->tag == tag) {
        stack_.resize(k);
        return;
      }
    }
  }

  std::string_view s_;
  size_t i_ = 0;
  std::vector<Node*> stack_;
};

}  // namespace

std::optional<std::string> Node::attribute(std::string_view name) const {
  for (const auto& [k, v] : attributes) {
    if (k == name) return v;
  }
  return std::nullopt;
}

// Replaces the value in place, so the attribute keeps its position in serialized output. Names are
// compared exactly; the id-based FakeDom methods lower-case them first.
void Node::setAttribute(std::string_view name, std::string_view value) {
  for (auto& [k, v] : attributes) {
    if (k == name) {
      v = std::string(value);
      return;
    }
  }
  attributes.emplace_back(std::string(name), std::string(value));
}

void Node::removeAttribute(std::string_view name) {
  attributes.erase(std::remove_if(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == name; }),
                   attributes.end());
}

std::string Node::textContent() const {
  if (isText) return text;
  std::string out;
  for (const auto& child : children) out += child->textContent();
  return out;
}

std::vector<Node*> Node::elementChildren() const {
  std::vector<Node*> out;
  for (const auto& child : children) {
    if (!child->isText) out.push_back(child.get());
  }
  return out;
}

FakeDom::FakeDom() {
  rootOwner_ = std::make_unique<Node>();
  root_ = rootOwner_.get();
  root_->tag = "html";
  // The markup has no white space between the tags, since a text node there would shift the two
  // child positions read below.
  appendHtml(*root_, "<head></head><body></body>");
  head_ = root_->children[0].get();
  body_ = root_->children[1].get();
}

FakeDom::Node* FakeDom::find(std::string_view id) {
  // The two reserved names are tested before the tree is searched, so they win over any element
  // carrying the same id.
  if (id == kDocumentElement) return root_;
  if (id == kBody) return body_;
  // Without this, an element with an empty id attribute could be found by an empty id.
  if (id.empty()) return nullptr;
  return findById(*root_, id);
}

FakeDom::Node* FakeDom::findFirst(Node& root, const std::function<bool(Node&)>& match) {
  std::vector<Node*> stack{&root};
  while (!stack.empty()) {
    Node* n = stack.back();
    stack.pop_back();
    if (match(*n)) return n;
    const std::vector<Node*> children = n->elementChildren();
    // Children go on the stack in reverse, so the first child is popped next and the walk follows
    // document order. Text nodes below the root aren't offered to the predicate.
    stack.insert(stack.end(), children.rbegin(), children.rend());
  }
  return nullptr;
}

void FakeDom::appendHtml(Node& parent, std::string_view html) { MarkupReader(html, parent).run(); }

FakeDom::Node& FakeDom::appendText(Node& parent, std::string_view text) {
  auto node = std::make_unique<Node>();
  node->isText = true;
  node->text = std::string(text);
  node->parent = &parent;
  parent.children.push_back(std::move(node));
  return *parent.children.back();
}

bool FakeDom::createElement(std::string_view parentId, std::string_view tag, std::string_view id) {
  // Counts the attempt, so a write to a missing element counts as well. The other counted edits do
  // the same.
  ++writeCount_;
  Node* parent = find(parentId);
  if (!parent) return false;
  auto node = std::make_unique<Node>();
  node->tag = asciiLower(tag);
  node->html = parent->html && node->tag != "svg";
  if (!id.empty()) node->setAttribute("id", id);
  node->parent = parent;
  parent->children.push_back(std::move(node));
  // Runs once the node is linked in, so an observer's callback can already find it by id.
  reportAdded(*parent, parent->children.size() - 1);
  return true;
}

void FakeDom::removeElement(std::string_view id) {
  ++writeCount_;
  Node* node = find(id);
  if (!node || !node->parent) return;
  // Must happen before the node is detached: outside an event the subtree is destroyed at once,
  // and the focus pointer would dangle.
  if (focused_ && contains(*node, focused_)) focused_ = nullptr;
  auto& siblings = node->parent->children;
  detach(siblings, std::find_if(siblings.begin(), siblings.end(), [&](const auto& c) { return c.get() == node; }));
}

void FakeDom::detach(std::vector<std::unique_ptr<Node>>& from, std::vector<std::unique_ptr<Node>>::iterator at) {
  // During an event a removed node is kept alive, because the event target may lie inside it and
  // handlers can still query it. Clearing the parent makes upward walks stop at the top of the
  // removed part. Outside an event the erase below destroys the subtree.
  if (eventNode_) {
    (*at)->parent = nullptr;
    detached_.push_back(std::move(*at));
  }
  from.erase(at);
}

void FakeDom::detachChildren(Node& node) {
  while (!node.children.empty()) detach(node.children, node.children.begin());
}

std::optional<double> FakeDom::scrollTop(std::string_view id) {
  const Node* node = find(id);
  if (!node) return std::nullopt;
  return node->scrollTop;
}

void FakeDom::setScrollTop(std::string_view id, double top) {
  // Negative offsets become 0; there is no upper limit, as no content height is consulted.
  // Scrolling doesn't count as a write.
  if (Node* node = find(id)) node->scrollTop = std::max(0.0, top);
}

bool FakeDom::setMarkup(std::string_view id, const Markup& markup) {
  ++writeCount_;
  Node* node = find(id);
  if (!node) return false;
  // Replacing the contents takes focus from a descendant but leaves it on the element itself.
  if (focused_ && focused_ != node && contains(*node, focused_)) focused_ = nullptr;
  detachChildren(*node);
  appendHtml(*node, markup.html());
  reportAdded(*node, 0);
  return true;
}

bool FakeDom::appendMarkup(std::string_view id, const Markup& markup) {
  ++writeCount_;
  Node* node = find(id);
  if (!node) return false;
  // Taken before the append, so that only the new children are reported and not those already
  // there.
  const size_t from = node->children.size();
  appendHtml(*node, markup.html());
  reportAdded(*node, from);
  return true;
}

bool FakeDom::setText(std::string_view id, std::string_view text) {
  ++writeCount_;
  Node* node = find(id);
  if (!node) return false;
  if (focused_ && focused_ != node && contains(*node, focused_)) focused_ = nullptr;
  detachChildren(*node);
  // Empty text leaves the element with no children at all, not with an empty text node. Observers
  // aren't told about text set this way.
  if (!text.empty()) appendText(*node, text);
  return true;
}

bool FakeDom::setAttribute(std::string_view id, std::string_view name, std::string_view value) {
  ++writeCount_;
  Node* node = find(id);
  if (!node) return false;
  node->setAttribute(asciiLower(name), value);
  return true;
}

bool FakeDom::removeAttribute(std::string_view id, std::string_view name) {
  ++writeCount_;
  Node* node = find(id);
  if (!node) return false;
  node->removeAttribute(asciiLower(name));
  return true;
}

std::optional<std::string> FakeDom::getAttribute(std::string_view id, std::string_view name) {
  Node* node = find(id);
  return node ? node->attribute(asciiLower(name)) : std::nullopt;
}

bool FakeDom::setClass(std::string_view id, std::string_view name, bool on) {
  ++writeCount_;
  Node* node = find(id);
  if (!node) return false;
  std::vector<std::string> classes = classList(*node);
  auto it = std::find(classes.begin(), classes.end(), name);
  if (on && it == classes.end()) classes.emplace_back(name);
  if (!on && it != classes.end()) classes.erase(it);
  // The attribute is rewritten even when nothing changed, with single spaces between the names.
  // Taking away the last class leaves an empty class attribute, not an absent one.
  std::string joined;
  for (const auto& c : classes) joined += (joined.empty() ? "" : " ") + c;
  node->setAttribute("class", joined);
  return true;
}

bool FakeDom::hasClass(std::string_view id, std::string_view name) {
  Node* node = find(id);
  if (!node) return false;
  auto classes = classList(*node);
  return std::find(classes.begin(), classes.end(), name) != classes.end();
}

bool FakeDom::setStyle(std::string_view id, std::string_view property, std::string_view value) {
  ++writeCount_;
  Node* node = find(id);
  if (!node) return false;
  // An empty value removes the property, so a later inlineStyle() returns the empty string.
  if (value.empty())
    node->style.erase(std::string(property));
  else
    node->style[std::string(property)] = std::string(value);
  return true;
}

bool FakeDom::focus(std::string_view id) {
  Node* node = find(id);
  // A refused focus leaves the earlier one where it was. A successful one only moves the pointer
  // and dispatches no focus or blur event.
  if (!node || !focusable(*node) || isInert(*node)) return false;
  focused_ = node;
  return true;
}

std::string FakeDom::activeElementId() { return focused_ ? focused_->attribute("id").value_or("") : ""; }

bool FakeDom::setInert(std::string_view id, bool inert) {
  Node* node = find(id);
  if (!node) return false;
  if (inert)
    node->setAttribute("inert", "");
  else
    node->removeAttribute("inert");
  // An inert subtree can't keep focus, including when the element itself held it.
  if (inert && focused_ && contains(*node, focused_)) focused_ = nullptr;
  return true;
}

int FakeDom::makeBodyChildrenInert() {
  int count = 0;
  for (Node* child : body_->elementChildren()) {
    if (!child->html) continue;
    child->setAttribute("inert", "");
    if (focused_ && contains(*child, focused_)) focused_ = nullptr;
    ++count;
  }
  return count;
}

std::optional<std::string> FakeDom::metaContent(std::string_view name) {
  std::optional<std::string> out;
  std::function<bool(Node&)> walk = [&](Node& node) {
    // Comparing two optionals means that a meta element without a name never matches, even when
    // the name asked for is empty.
    if (!node.isText && node.tag == "meta" && node.attribute("name") == std::optional<std::string>(std::string(name))) {
      // A matching element without content gives an empty string, so the caller can tell it from
      // no match at all. The first match in document order ends the walk.
      out = node.attribute("content").value_or("");
      return true;
    }
    for (auto& child : node.children) {
      if (walk(*child)) return true;
    }
    return false;
  };
  walk(*root_);
  return out;
}

Dom::ListenerId FakeDom::addEventListener(std::string_view type, Handler handler, bool capture) {
  ListenerId id = nextId_++;
  listeners_.emplace(id, Listener{std::string(type), capture, std::move(handler)});
  return id;
}

void FakeDom::removeEventListener(ListenerId id) { listeners_.erase(id); }

bool FakeDom::isInert(const Node& node) const {
  for (const Node* n = &node; n; n = n->parent) {
    if (!n->isText && n->attribute("inert")) return true;
  }
  return false;
}

std::string FakeDom::serialize(const Node& node) {
  if (node.isText) return escapeHtml(node.text);
  std::string out = "<" + node.tag;
  for (const auto& [k, v] : node.attributes) out += " " + k + "=\"" + escapeHtml(v) + "\"";
  out += ">";
  // A void HTML element ends here without children or an end tag, matching how the parser reads it
  // back.
  if (node.html && isVoid(node.tag)) return out;
  for (const auto& child : node.children) out += serialize(*child);
  return out + "</" + node.tag + ">";
}

void FakeDom::runListeners(DomEvent& event, bool capture) {
  // Collects the ids first, because handlers may add or remove listeners while this runs. One
  // added now isn't called in this pass, and one removed before its turn is skipped by the second
  // lookup.
  std::vector<ListenerId> ids;
  for (const auto& [id, l] : listeners_) {
    if (l.capture == capture && l.type == event.type) ids.push_back(id);
  }
  for (ListenerId id : ids) {
    auto it = listeners_.find(id);
    if (it == listeners_.end()) continue;
    // Copied so that a handler can remove its own listener without destroying the function being
    // run.
    Handler handler = it->second.handler;
    handler(event);
  }
}

DomEvent FakeDom::dispatch(Node& target, DomEvent init) {
  DomEvent event = std::move(init);
  event.targetId.clear();
  event.data.clear();
  // Climbs to the nearest element with an id or a data-action, and takes both the target id and
  // the data from that one. For a plain span inside a button with data-action="buy" and
  // data-item-id="7", the id is empty and the data holds action = buy and itemId = 7.
  for (Node* n = target.isText ? target.parent : &target; n; n = n->parent) {
    auto id = n->attribute("id");
    if (!id && !n->attribute("data-action")) continue;
    event.targetId = id.value_or("");
    for (const auto& [k, v] : n->attributes) {
      if (k.rfind("data-", 0) == 0) event.data.emplace_back(datasetName(k), v);
    }
    break;
  }
  // A handler may dispatch another event, so the outer target is saved and put back afterwards.
  Node* outer = eventNode_;
  eventNode_ = target.isText ? target.parent : &target;
  runListeners(event, true);
  // A stop requested during the capture pass prevents this pass, but doesn't cut short the pass in
  // which it was made.
  if (!event.propagationStopped && bubbles(event.type)) runListeners(event, false);
  eventNode_ = outer;
  // Only the outermost dispatch frees the removed nodes, as an outer event may still point into
  // them.
  if (!eventNode_) detached_.clear();
  return event;
}

std::optional<DomRect> FakeDom::boundingClientRect(std::string_view id) {
  if (!find(id)) return std::nullopt;
  auto it = rects_.find(id);
  // An element with no rectangle set reports a default one; only a missing element gives no value.
  return it != rects_.end() ? it->second : DomRect{};
}

namespace {

std::string_view trimmed(std::string_view s) {
  while (!s.empty() && s.front() == ' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return s;
}

// The attribute's value in place (null: absent): the selector matching runs over whole
// trees and reads without copying.
const std::string* fakeAttributeValue(const FakeDom::Node& node, std::string_view name) {
  for (const auto& [k, v] : node.attributes) {
    if (k == name) return &v;
  }
  return nullptr;
}

// Whether the white-space separated list holds the word.
bool fakeListHasWord(std::string_view list, std::string_view word) {
  size_t at = 0;
  while ((at = list.find(word, at)) != std::string_view::npos) {
    const size_t end = at + word.size();
    // Accepts a hit only when it is a whole word. Looking for "tab" in "tabs tab", the hit at 0
    // fails because an "s" follows, and the one at 5 succeeds because it reaches the end.
    if ((at == 0 || list[at - 1] == ' ') && (end == list.size() || list[end] == ' ')) return true;
    at = end;
  }
  return false;
}

// One compound selector: tag, then any #id, .class and [attr] / [attr="v"] parts.
bool matchesCompound(const FakeDom::Node& node, std::string_view sel) {
  size_t i = 0;
  const auto isName = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '_'; };
  const auto name = [&]() {
    size_t start = i;
    while (i < sel.size() && isName(sel[i])) ++i;
    return sel.substr(start, i - start);
  };
  // The comparison is exact, and the parser stores tags in lower case, so a selector must write
  // them that way.
  if (i < sel.size() && isName(sel[i]) && name() != node.tag) return false;
  while (i < sel.size()) {
    const char kind = sel[i++];
    if (kind == '#') {
      if (node.attribute("id") != std::string(name())) return false;
    } else if (kind == '.') {
      const std::string_view cls = name();
      const std::string* list = fakeAttributeValue(node, "class");
      // The empty check also protects the word search, which couldn't advance past an empty word.
      if (cls.empty() || !list || !fakeListHasWord(*list, cls)) return false;
    } else if (kind == '[') {
      const std::string attr(name());
      std::optional<std::string> want;
      if (i < sel.size() && sel[i] == '=') {
        ++i;
        // Without a closing bracket the position becomes npos, and the check after this block
        // turns that into no match.
        const size_t close = sel.find(']', i);
        std::string_view v = sel.substr(i, close - i);
        if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'')) v = v.substr(1, v.size() - 2);
        want = std::string(v);
        i = close;
      }
      if (i >= sel.size() || sel[i] != ']') return false;
      ++i;
      const auto have = node.attribute(attr);
      if (!have || (want && *have != *want)) return false;
    } else {
      // Combinators, pseudo-classes and "*" end up here, so a selector such as "div span" matches
      // nothing.
      return false;
    }
  }
  return true;
}

}  // namespace

bool FakeDom::closestMatches(const Node& node, std::string_view selector) {
  for (const Node* n = &node; n; n = n->parent) {
    if (n->isText) continue;
    std::string_view rest = selector;
    while (!rest.empty()) {
      // The list is cut at each comma before quotes are looked at, so an attribute value in a
      // selector can't contain one.
      const size_t comma = rest.find(',');
      const std::string_view one = trimmed(rest.substr(0, comma));
      if (!one.empty() && matchesCompound(*n, one)) return true;
      rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
  }
  return false;
}

bool FakeDom::eventTargetClosest(std::string_view selector) {
  // Outside a dispatch there is no event target and the answer is false.
  return eventNode_ && closestMatches(*eventNode_, selector);
}

bool FakeDom::eventTargetInScrollable() {
  for (const Node* n = eventNode_; n; n = n->parent) {
    // Reads inline styles only; values set up for computedStyle() play no part.
    auto it = n->style.find("overflow-y");
    if (it != n->style.end() && (it->second == "auto" || it->second == "scroll")) return true;
  }
  return false;
}

std::optional<DomEvent> FakeDom::userEvent(std::string_view id, DomEvent init) {
  Node* node = find(id);
  // A missing element and one inside an inert subtree both give no value, and no listener runs.
  if (!node || isInert(*node)) return std::nullopt;
  return dispatch(*node, std::move(init));
}

namespace {

bool matchesList(const FakeDom::Node& node, std::string_view selector) {
  std::string_view rest = selector;
  while (!rest.empty()) {
    const size_t comma = rest.find(',');
    const std::string_view one = trimmed(rest.substr(0, comma));
    if (!one.empty() && matchesCompound(node, one)) return true;
    rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
  }
  return false;
}

void collectIds(const FakeDom::Node& node, std::vector<std::string>& out) {
  if (node.isText) return;
  if (auto id = node.attribute("id")) out.push_back(*id);
  for (const auto& child : node.children) collectIds(*child, out);
}

}  // namespace

std::string FakeDom::eventTargetClosestId(std::string_view selector) {
  for (const Node* n = eventNode_; n; n = n->parent) {
    // A match ends the climb even when it has no id, so an empty result can mean either that or no
    // match.
    if (!n->isText && matchesList(*n, selector)) return n->attribute("id").value_or("");
  }
  return "";
}

void FakeDom::reportAdded(Node& parent, size_t from) {
  if (observers_.empty() || from >= parent.children.size()) return;
  // The body is known by its reserved name and other parents by their id, so observers must have
  // registered under that same string. Children added to a parent without an id are not reported.
  const std::string parentId = &parent == body_ ? std::string(kBody) : parent.attribute("id").value_or("");
  if (parentId.empty()) return;
  std::vector<std::string> ids;
  // Gathers the ids of whole subtrees, though only additions directly under the observed parent
  // trigger a report.
  for (size_t i = from; i < parent.children.size(); ++i) collectIds(*parent.children[i], ids);
  // The callbacks are copied before any runs, so one of them may connect or disconnect observers.
  // One that is disconnected meanwhile is still called this time.
  std::vector<std::function<void(const std::vector<std::string>&)>> calls;
  for (const auto& [oid, o] : observers_) {
    if (!o.resize && o.id == parentId) calls.push_back(o.onAdded);
  }
  for (auto& call : calls) call(ids);
}

std::optional<DomLayout> FakeDom::layout(std::string_view id) {
  if (!find(id)) return std::nullopt;
  auto it = layouts_.find(id);
  return it != layouts_.end() ? it->second : DomLayout{};
}

std::optional<std::string> FakeDom::computedStyle(std::string_view id, std::string_view property) {
  Node* node = find(id);
  if (!node) return std::nullopt;
  auto it = computed_.find(id);
  // A value set up for the element wins, then its inline style, then an empty string. Nothing is
  // inherited from ancestors.
  if (it != computed_.end()) {
    auto p = it->second.find(property);
    if (p != it->second.end()) return p->second;
  }
  auto s = node->style.find(std::string(property));
  return s != node->style.end() ? s->second : std::string();
}

std::string FakeDom::inlineStyle(std::string_view id, std::string_view property) {
  Node* node = find(id);
  if (!node) return "";
  auto s = node->style.find(std::string(property));
  return s != node->style.end() ? s->second : std::string();
}

std::vector<std::string> FakeDom::queryIds(std::string_view selector) {
  std::vector<std::string> out;
  std::vector<const Node*> stack{root_};
  while (!stack.empty()) {
    const Node* node = stack.back();
    stack.pop_back();
    if (node->isText) continue;
    // An element without an id can't be returned, but its descendants are still visited.
    if (const std::string* id = fakeAttributeValue(*node, "id"); id && matchesList(*node, selector))
      out.push_back(*id);
    for (auto it = node->children.rbegin(); it != node->children.rend(); ++it) stack.push_back(it->get());
  }
  return out;
}

bool FakeDom::containsElement(std::string_view ancestorId, std::string_view id) {
  Node* a = find(ancestorId);
  Node* n = find(id);
  return a && n && contains(*a, n);
}

Dom::ObserverId FakeDom::observeAddedChildren(std::string_view id,
                                              std::function<void(const std::vector<std::string>&)> onAdded) {
  // A missing element yields 0 in place of an observer id. The observer keeps the id string and
  // not the node, so it goes on working when the element is replaced by another with the same id.
  if (!find(id)) return 0;
  ObserverId oid = nextObserver_++;
  observers_.emplace(oid, Observer{std::string(id), false, std::move(onAdded), {}});
  return oid;
}

Dom::ObserverId FakeDom::observeResize(std::string_view id, std::function<void()> onResize) {
  if (!find(id)) return 0;
  ObserverId oid = nextObserver_++;
  observers_.emplace(oid, Observer{std::string(id), true, {}, std::move(onResize)});
  return oid;
}

void FakeDom::disconnectObserver(ObserverId id) { observers_.erase(id); }

void FakeDom::resizeElement(std::string_view id) {
  std::vector<std::function<void()>> calls;
  for (const auto& [oid, o] : observers_) {
    if (o.resize && o.id == id) calls.push_back(o.onResize);
  }
  for (auto& call : calls) call();
}

Dom::AnimationId FakeDom::animate(std::string_view id, const DomAnimation& animation, std::function<void()> onFinish) {
  if (!animateSupported_ || !find(id)) return 0;
  AnimationId aid = nextAnimation_++;
  animations_.emplace(aid, Animation{std::string(id), animation, std::move(onFinish), true});
  return aid;
}

void FakeDom::cancelAnimation(AnimationId id) {
  auto it = animations_.find(id);
  // The record stays but no longer runs, and its finish callback isn't called.
  if (it != animations_.end()) it->second.running = false;
}

int FakeDom::runningAnimations(std::string_view elementId) const {
  int n = 0;
  for (const auto& [aid, a] : animations_) n += a.running && a.elementId == elementId;
  return n;
}

void FakeDom::finishAnimation(AnimationId id) {
  auto it = animations_.find(id);
  if (it == animations_.end() || !it->second.running) return;
  // Cleared before the callback, so code run from it already sees the animation as finished, and a
  // second finish does nothing.
  it->second.running = false;
  auto done = it->second.onFinish;
  if (done) done();
}

bool FakeDom::showPopover(std::string_view id) {
  if (!popoverSupported_ || !find(id)) return false;
  popovers_.insert(std::string(id));
  return true;
}

void FakeDom::hidePopover(std::string_view id) { popovers_.erase(std::string(id)); }

bool FakeDom::setPointerCapture(std::string_view id, int pointerId) {
  if (!find(id)) return false;
  // One pointer is kept per element, so a later capture replaces the earlier. A release must name
  // the pointer that holds it, or it is ignored.
  captures_[std::string(id)] = pointerId;
  return true;
}

void FakeDom::releasePointerCapture(std::string_view id, int pointerId) {
  auto it = captures_.find(std::string(id));
  if (it != captures_.end() && it->second == pointerId) captures_.erase(it);
}

std::optional<int> FakeDom::pointerCapture(std::string_view id) const {
  auto it = captures_.find(std::string(id));
  return it != captures_.end() ? std::optional<int>(it->second) : std::nullopt;
}

void FakeDom::writeClipboardText(std::string_view text, std::function<void(bool)> done) {
  const bool ok = clipboardAccess_ == ClipboardAccess::Granted;
  if (ok) clipboardText_ = std::string(text);
  // The callback runs before this call returns. When access isn't granted it receives false and
  // the stored text stays as it was.
  if (done) done(ok);
}

bool FakeDom::copyTextWithCommand(std::string_view text) {
  if (!commandCopyWorks_) return false;
  clipboardText_ = std::string(text);
  return true;
}

bool FakeDom::openWindow(std::string_view url, std::string_view target, std::string_view features) {
  // Only records the request, and reports success every time.
  opened_.push_back({std::string(url), std::string(target), std::string(features)});
  return true;
}

std::optional<DomEvent> FakeDom::click(std::string_view id) {
  DomEvent init;
  init.type = "click";
  // Goes through the same checks as any user event, so a click on a missing or inert element
  // returns no value.
  return userEvent(id, std::move(init));
}

}  // namespace qwib
