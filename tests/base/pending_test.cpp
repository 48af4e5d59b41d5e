// Results that settle later: waiters run once, in order, also when added after settling; the first
// settlement wins.
#include "game/base/pending.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace qwib {
namespace {

TEST(Pending, WaitersRunOnceInOrderWhetherAddedBeforeOrAfterSettling) {
  Pending<int> p;
  std::vector<std::string> seen;
  p.onSettled([&](const Pending<int>& r) { seen.push_back("a" + std::to_string(r.value())); });
  p.onSettled([&](const Pending<int>& r) {
    seen.push_back("b" + std::to_string(r.value()));
    // Added while settling: runs at once, not lost.
    r.onSettled([&](const Pending<int>& again) { seen.push_back("c" + std::to_string(again.value())); });
  });
  EXPECT_FALSE(p.settled());
  p.resolve(4);
  p.resolve(5);
  p.reject(std::make_exception_ptr(std::runtime_error("late")));
  p.onSettled([&](const Pending<int>& r) { seen.push_back("d" + std::to_string(r.value())); });
  EXPECT_EQ(seen, (std::vector<std::string>{"a4", "b4", "c4", "d4"}));
  EXPECT_TRUE(p.isResolved());
  EXPECT_FALSE(p.isRejected());
}

TEST(Pending, ARejectionIsRethrownByGetAndSharedByCopies) {
  Pending<Done> p;
  Pending<Done> copy = p;
  p.reject(std::make_exception_ptr(std::runtime_error("quota")));
  p.resolve({});
  ASSERT_TRUE(copy.isRejected());
  EXPECT_THROW(copy.get(), std::runtime_error);
  EXPECT_TRUE(Pending<Done>::rejectedWith(std::runtime_error("x")).isRejected());
  EXPECT_NO_THROW(Pending<Done>::resolved({}).get());
}

}  // namespace
}  // namespace qwib
