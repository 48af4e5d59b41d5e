#pragma once
// One fault plan shared by the storage fakes of a page (storage, records database, locks): it counts
// their mutations so a test can make the k-th one fail, refuse with a full quota, never answer, or
// stop the page right after it. A stopped page applies nothing more and answers nothing more.
namespace qwib {

enum class FaultKind { Error, Quota, NeverAnswer, StopAfter };

class FakeFaults {
 public:
  enum class Outcome { Proceed, Fail, Quota, NeverAnswer };

  // The k-th mutation from now (1 = the next one) meets the fault.
  void failAt(int k, FaultKind kind) {
    target_ = mutations_ + k;
    kind_ = kind;
  }
  void clear() { target_ = -1; }
  // A fake calls this before each mutation; Proceed after StopAfter applies it and then stops the page.
  Outcome nextMutation() {
    if (stopped_) return Outcome::NeverAnswer;
    ++mutations_;
    if (mutations_ != target_) return Outcome::Proceed;
    switch (kind_) {
      case FaultKind::Error:
        return Outcome::Fail;
      case FaultKind::Quota:
        return Outcome::Quota;
      case FaultKind::NeverAnswer:
        return Outcome::NeverAnswer;
      case FaultKind::StopAfter:
        stopAfterThis_ = true;
        return Outcome::Proceed;
    }
    return Outcome::Proceed;
  }
  // Called by a fake once a Proceed mutation was applied.
  void applied() {
    if (stopAfterThis_) {
      stopAfterThis_ = false;
      stopped_ = true;
    }
  }
  void stop() { stopped_ = true; }
  bool stopped() const { return stopped_; }
  int mutations() const { return mutations_; }

 private:
  int mutations_ = 0;
  int target_ = -1;
  FaultKind kind_ = FaultKind::Error;
  bool stopAfterThis_ = false;
  bool stopped_ = false;
};

}  // namespace qwib
