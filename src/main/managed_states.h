#pragma once
// The host's shared state records, each registered once by start-up and looked up
// by type afterwards.
#include <memory>
#include <stdexcept>
#include <typeindex>
#include <unordered_map>

namespace qwib::host {

class ManagedStates {
 public:
  // Registering a type twice is a programming error.
  template <class T>
  void manage(std::shared_ptr<T> state) {
    auto [it, inserted] = states_.emplace(std::type_index(typeid(T)), std::move(state));
    if (!inserted) throw std::logic_error(std::string("state registered twice: ") + typeid(T).name());
  }

  // Null when the type was never registered.
  template <class T>
  std::shared_ptr<T> get() const {
    auto it = states_.find(std::type_index(typeid(T)));
    if (it == states_.end()) return nullptr;
    return std::static_pointer_cast<T>(it->second);
  }

 private:
  std::unordered_map<std::type_index, std::shared_ptr<void>> states_;
};

}  // namespace qwib::host
