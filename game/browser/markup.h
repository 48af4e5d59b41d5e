#pragma once
// The one way the page builds HTML. Every text and attribute value is escaped:
// player names, chat and messages are outside input. Raw HTML gets in only
// through unescapedHtml(), whose name says what it does.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace qwib {

// &, <, >, " and ' as character references; everything else unchanged.
std::string escapeHtml(std::string_view text);

// A finished HTML fragment. Only MarkupBuilder makes one.
class Markup {
 public:
  Markup() = default;
  const std::string& html() const { return html_; }
  bool empty() const { return html_.empty(); }

 private:
  friend class MarkupBuilder;
  explicit Markup(std::string html) : html_(std::move(html)) {}
  std::string html_;
};

// Misuse (a bad tag or attribute name, an event-handler attribute, an attribute
// after content, content in a void element, close() with nothing open) throws
// std::logic_error: names come from code, never from input.
class MarkupBuilder {
 public:
  // Starts an element; attributes may follow until its first content.
  MarkupBuilder& open(std::string_view tag);
  MarkupBuilder& attr(std::string_view name, std::string_view value);
  // A boolean attribute (disabled, inert, hidden).
  MarkupBuilder& attr(std::string_view name);
  MarkupBuilder& text(std::string_view text);
  // Ends the innermost open element.
  MarkupBuilder& close();
  // open(tag), text(content), close().
  MarkupBuilder& element(std::string_view tag, std::string_view content);
  // Markup built elsewhere, nested here as it is (it was escaped when built).
  MarkupBuilder& append(const Markup& markup);
  // HTML written into the page unescaped. Only for markup that is the program's own,
  // never for anything that holds outside text.
  MarkupBuilder& unescapedHtml(std::string_view html);

  // Closes what is still open and hands over the fragment; the builder starts empty again.
  Markup build();

 private:
  void endStartTag();

  std::string html_;
  std::vector<std::string> open_;  // tags of the open elements, innermost last
  bool inStartTag_ = false;
};

}  // namespace qwib
