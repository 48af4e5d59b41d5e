#pragma once
// Combat on a floor waits for the player: no enemy acts and the parrot stays parked
// until the first combat action (a command on an enemy, auto-attack toggled, the totem
// placed). The gate re-arms itself per floor: its key joins the run's start time,
// floor and re-roll count.
#include <string>

namespace qwib {

class CombatStartGate {
 public:
  // A changed key prepares the gate again (disarmed); true when it did.
  bool sync(const std::string& key) {
    if (key == key_) return false;
    prepare(key);
    return true;
  }
  void prepare(const std::string& key) {
    key_ = key;
    armed_ = false;
  }
  void arm() { armed_ = true; }
  void reset() {
    key_.clear();
    armed_ = false;
  }
  bool isArmed() const { return armed_; }
  const std::string& key() const { return key_; }

 private:
  std::string key_;
  bool armed_ = false;
};

}  // namespace qwib
