#pragma once
#include "game/browser/locks.h"

namespace qwib {

// Web Locks through web/lib/records.js; its answers arrive through the record database's channel.
class WebRecordDbImpl;

class WebLocksImpl final : public Locks {
 public:
  explicit WebLocksImpl(WebRecordDbImpl& answers) : answers_(answers) {}
  bool supported() override;
  Pending<Handle> requestIfAvailable(std::string_view name) override;
  void release(Handle lock) override;

 private:
  WebRecordDbImpl& answers_;
  Handle next_ = 1;
};

}  // namespace qwib
