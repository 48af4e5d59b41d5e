#pragma once
// Which build the page is: "kongregate" or "web", from the content of its meta tag
// "qwib-distribution". The first answer read from a document holds for the page's life.
#include <optional>

namespace qwib {

class Dom;

class Distribution {
 public:
  explicit Distribution(Dom& dom) : dom_(dom) {}

  bool isKongregateDistribution();
  bool isWebDistribution() { return !isKongregateDistribution(); }

 private:
  Dom& dom_;
  std::optional<bool> kongregate_;
};

}  // namespace qwib
