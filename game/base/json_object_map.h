#pragma once
// The object type of the project's Json: members in insertion order (saves keep the
// order JSON.stringify writes) with a hash index once an object is big, so a lookup,
// and reading an object of n keys (the parser looks up every key it adds), costs
// O(1) per key instead of a scan. nlohmann's own ordered map scans: n^2 / 2 key
// comparisons for one read of an n-key object, which an imported save can make huge.
//
// The interface is the one nlohmann::basic_json asks of its object type. Keys never
// change in place; every mutation goes through this class, which keeps the index.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <iterator>
#include <memory>
#include <new>
#include <stdexcept>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace qwib {

// basic_json names all four arguments; the comparator it passes is not used.
template <class Key, class T, class IgnoredLess, class Allocator>
class JsonObjectMap {
  using Container = std::vector<std::pair<const Key, T>, Allocator>;

 public:
  using key_type = Key;
  using mapped_type = T;
  using value_type = typename Container::value_type;
  using iterator = typename Container::iterator;
  using const_iterator = typename Container::const_iterator;
  using size_type = typename Container::size_type;
  using difference_type = typename Container::difference_type;
  using allocator_type = Allocator;
  using reference = value_type&;
  using const_reference = const value_type&;
  // Transparent, so basic_json looks keys up by string_view and const char* too.
  using key_compare = std::equal_to<>;

  // Objects smaller than this are scanned: cheaper than hashing.
  static constexpr size_type kIndexedFrom = 16;

  JsonObjectMap() = default;
  explicit JsonObjectMap(const Allocator& alloc) : items_(alloc) {}
  template <class It>
  JsonObjectMap(It first, It last, const Allocator& alloc = Allocator()) : items_(alloc) {
    insert(first, last);
  }
  JsonObjectMap(std::initializer_list<value_type> init, const Allocator& alloc = Allocator()) : items_(alloc) {
    insert(init.begin(), init.end());
  }

  iterator begin() noexcept { return items_.begin(); }
  iterator end() noexcept { return items_.end(); }
  const_iterator begin() const noexcept { return items_.begin(); }
  const_iterator end() const noexcept { return items_.end(); }
  const_iterator cbegin() const noexcept { return items_.cbegin(); }
  const_iterator cend() const noexcept { return items_.cend(); }
  size_type size() const noexcept { return items_.size(); }
  bool empty() const noexcept { return items_.empty(); }
  size_type max_size() const noexcept { return items_.max_size(); }
  void reserve(size_type n) { items_.reserve(n); }
  void clear() noexcept {
    items_.clear();
    slots_.clear();
  }

  template <class K, class V>
  std::pair<iterator, bool> emplace(K&& key, V&& value) {
    if (const size_type at = locate(key); at != npos) return {begin() + static_cast<difference_type>(at), false};
    items_.emplace_back(std::forward<K>(key), std::forward<V>(value));
    added();
    return {std::prev(end()), true};
  }

  template <class K>
  T& operator[](K&& key) {
    return emplace(std::forward<K>(key), T{}).first->second;
  }
  template <class K>
  const T& operator[](K&& key) const {
    return at(std::forward<K>(key));
  }

  template <class K>
  T& at(const K& key) {
    const size_type i = locate(key);
    if (i == npos) throw std::out_of_range("key not found");
    return items_[i].second;
  }
  template <class K>
  const T& at(const K& key) const {
    const size_type i = locate(key);
    if (i == npos) throw std::out_of_range("key not found");
    return items_[i].second;
  }

  template <class K>
  size_type count(const K& key) const {
    return locate(key) == npos ? 0 : 1;
  }
  template <class K>
  iterator find(const K& key) {
    const size_type i = locate(key);
    return i == npos ? end() : begin() + static_cast<difference_type>(i);
  }
  template <class K>
  const_iterator find(const K& key) const {
    const size_type i = locate(key);
    return i == npos ? end() : begin() + static_cast<difference_type>(i);
  }

  template <class K, std::enable_if_t<!std::is_convertible_v<K, const_iterator>, int> = 0>
  size_type erase(const K& key) {
    const size_type i = locate(key);
    if (i == npos) return 0;
    erase(begin() + static_cast<difference_type>(i));
    return 1;
  }
  iterator erase(iterator pos) { return erase(pos, std::next(pos)); }
  iterator erase(iterator first, iterator last) {
    if (first == last) return first;
    const auto affected = std::distance(first, last);
    const auto offset = std::distance(begin(), first);
    // Keys are const: the later members are re-constructed in place, as nlohmann does.
    for (auto it = first; std::next(it, affected) != end(); ++it) {
      it->~value_type();
      new (&*it) value_type{std::move(*std::next(it, affected))};
    }
    items_.resize(items_.size() - static_cast<size_type>(affected));
    reindex();
    return begin() + offset;
  }

  std::pair<iterator, bool> insert(value_type&& value) { return emplace(value.first, std::move(value.second)); }
  std::pair<iterator, bool> insert(const value_type& value) { return emplace(value.first, value.second); }
  template <class InputIt, class = std::enable_if_t<std::is_convertible_v<
                               typename std::iterator_traits<InputIt>::iterator_category, std::input_iterator_tag>>>
  void insert(InputIt first, InputIt last) {
    for (auto it = first; it != last; ++it) insert(*it);
  }

  void swap(JsonObjectMap& other) noexcept {
    items_.swap(other.items_);
    slots_.swap(other.slots_);
  }

  friend bool operator==(const JsonObjectMap& a, const JsonObjectMap& b) { return a.items_ == b.items_; }
  friend bool operator!=(const JsonObjectMap& a, const JsonObjectMap& b) { return !(a == b); }
  friend bool operator<(const JsonObjectMap& a, const JsonObjectMap& b) { return a.items_ < b.items_; }
  friend bool operator<=(const JsonObjectMap& a, const JsonObjectMap& b) { return !(b < a); }
  friend bool operator>(const JsonObjectMap& a, const JsonObjectMap& b) { return b < a; }
  friend bool operator>=(const JsonObjectMap& a, const JsonObjectMap& b) { return !(a < b); }

 private:
  static constexpr size_type npos = static_cast<size_type>(-1);

  static std::size_t hashOf(std::string_view key) { return std::hash<std::string_view>{}(key); }

  // Position of `key`, or npos.
  template <class K>
  size_type locate(const K& key) const {
    const std::string_view k(key);
    if (slots_.empty()) {
      for (size_type i = 0; i < items_.size(); ++i)
        if (std::string_view(items_[i].first) == k) return i;
      return npos;
    }
    const std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hashOf(k) & mask;; s = (s + 1) & mask) {
      const std::uint32_t slot = slots_[s];
      if (slot == 0) return npos;
      if (std::string_view(items_[slot - 1].first) == k) return slot - 1;
    }
  }

  void place(size_type position) {
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = hashOf(items_[position].first) & mask;
    while (slots_[s] != 0) s = (s + 1) & mask;
    slots_[s] = static_cast<std::uint32_t>(position + 1);
  }

  // The last member was just appended.
  void added() {
    if (items_.size() < kIndexedFrom) return;
    if (slots_.empty() || items_.size() * 2 > slots_.size()) return reindex();
    place(items_.size() - 1);
  }

  // Slots for every member, at most half full; none for a small object.
  void reindex() {
    slots_.clear();
    if (items_.size() < kIndexedFrom) return;
    std::size_t capacity = 64;
    while (capacity < items_.size() * 4) capacity *= 2;
    slots_.assign(capacity, 0);
    for (size_type i = 0; i < items_.size(); ++i) place(i);
  }

  Container items_;
  std::vector<std::uint32_t> slots_;  // 0: empty, else position + 1
};

}  // namespace qwib
