/*
 * Builds HTML text piece by piece, escaping text and attribute values on the way. open() leaves
 * the start tag unfinished so that attr() can add to it; the next content, child or close()
 * finishes it through endStartTag(). The stack of open tags tells close() which end tag to write
 * and lets build() end whatever remains. Names are checked instead of escaped, and a bad one
 * throws before it is written.
 */
#include "game/browser/markup.h"

#include <algorithm>
#include <stdexcept>

namespace qwib {

namespace {

bool isAsciiAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isAsciiDigit(char c) { return c >= '0' && c <= '9'; }

bool validTagName(std::string_view tag) {
  if (tag.empty() || !isAsciiAlpha(tag[0])) return false;
  return std::all_of(tag.begin(), tag.end(), [](char c) { return isAsciiAlpha(c) || isAsciiDigit(c) || c == '-'; });
}

bool validAttributeName(std::string_view name) {
  if (name.empty() || !(isAsciiAlpha(name[0]) || name[0] == '_')) return false;
  return std::all_of(name.begin(), name.end(), [](char c) {
    return isAsciiAlpha(c) || isAsciiDigit(c) || c == '-' || c == '_' || c == ':' || c == '.';
  });
}

// Inline handlers would run their value as script, escaped or not: events go
// through the document's delegation instead.
bool isEventHandlerName(std::string_view name) {
  // Matches by prefix in either case, so onclick and ONLOAD are both refused.
  return name.size() > 2 && (name[0] == 'o' || name[0] == 'O') && (name[1] == 'n' || name[1] == 'N');
}

bool isVoidElement(std::string_view tag) {
  static constexpr std::string_view kVoid[] = {"area",  "base", "br",   "col",    "embed", "hr", "img",
                                               "input", "link", "meta", "source", "track", "wbr"};
  // Compared in lower case, as HTML tag names ignore case: BR counts as br.
  std::string lower(tag);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) { return c >= 'A' && c <= 'Z' ? c + 32 : c; });
  return std::find(std::begin(kVoid), std::end(kVoid), lower) != std::end(kVoid);
}

}  // namespace

std::string escapeHtml(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  // One pass over the input, so the ampersands it writes are not escaped again. Text that was
  // already escaped does change: an ampersand reference gets its own ampersand escaped.
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

void MarkupBuilder::endStartTag() {
  if (!inStartTag_) return;
  html_ += '>';
  inStartTag_ = false;
  // A void element has no end tag, so it leaves the stack as soon as its start tag ends. Opening
  // br and then b therefore makes them siblings.
  if (isVoidElement(open_.back())) open_.pop_back();
}

MarkupBuilder& MarkupBuilder::open(std::string_view tag) {
  if (!validTagName(tag)) throw std::logic_error("markup: bad tag name");
  // Finishes the parent's start tag first, or the child would be written inside it.
  endStartTag();
  html_ += '<';
  html_ += tag;
  open_.emplace_back(tag);
  inStartTag_ = true;
  return *this;
}

MarkupBuilder& MarkupBuilder::attr(std::string_view name, std::string_view value) {
  // The one-argument form makes all the checks and writes the name. The value then goes between
  // double quotes, which escapeHtml() keeps it from closing.
  attr(name);
  html_ += "=\"";
  html_ += escapeHtml(value);
  html_ += '"';
  return *this;
}

MarkupBuilder& MarkupBuilder::attr(std::string_view name) {
  if (!inStartTag_) throw std::logic_error("markup: attribute outside a start tag");
  if (!validAttributeName(name)) throw std::logic_error("markup: bad attribute name");
  if (isEventHandlerName(name)) throw std::logic_error("markup: event-handler attribute");
  html_ += ' ';
  html_ += name;
  return *this;
}

MarkupBuilder& MarkupBuilder::text(std::string_view text) {
  // Must come before endStartTag(), which would pop the void element and let the text land in its
  // parent. Empty text throws too.
  if (inStartTag_ && isVoidElement(open_.back())) throw std::logic_error("markup: content in a void element");
  endStartTag();
  html_ += escapeHtml(text);
  return *this;
}

MarkupBuilder& MarkupBuilder::close() {
  if (open_.empty()) throw std::logic_error("markup: close without an open element");
  // Read before endStartTag() clears the flag and pops the element. Otherwise closing a br inside
  // a p would go on to close the p.
  bool voidElement = inStartTag_ && isVoidElement(open_.back());
  endStartTag();
  if (voidElement) return *this;  // endStartTag already ended it
  html_ += "</";
  html_ += open_.back();
  html_ += '>';
  open_.pop_back();
  return *this;
}

MarkupBuilder& MarkupBuilder::element(std::string_view tag, std::string_view content) {
  // A void tag throws here even with empty content, because text() refuses it.
  return open(tag).text(content).close();
}

MarkupBuilder& MarkupBuilder::append(const Markup& markup) {
  if (inStartTag_ && isVoidElement(open_.back())) throw std::logic_error("markup: content in a void element");
  endStartTag();
  // Goes in without escaping, since escaping finished markup again would show its tags as text.
  html_ += markup.html();
  return *this;
}

MarkupBuilder& MarkupBuilder::unescapedHtml(std::string_view html) {
  if (inStartTag_ && isVoidElement(open_.back())) throw std::logic_error("markup: content in a void element");
  endStartTag();
  html_ += html;
  return *this;
}

Markup MarkupBuilder::build() {
  while (!open_.empty()) close();
  Markup out(std::move(html_));
  // A moved-from string has unspecified content, so it is emptied before the builder is used
  // again.
  html_.clear();
  inStartTag_ = false;
  return out;
}

}  // namespace qwib
