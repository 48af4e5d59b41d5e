/*
 * Checks how a save state becomes text in a worker, and what happens when the worker fails. A
 * request is posted to FakeWorkers and answered only when the test calls deliver, while
 * FakeTimeouts moves the deadline by hand, so each order of reply, error and timeout can be
 * played. After a failure the serializer rests: it declines some requests, which the caller then
 * has to serialize on the main thread, and later starts a fresh worker. The worker's results are
 * compared with serializeSaveSnapshot, as both ways must agree. The last test covers handing a
 * finished text back to the worker to be stored as a record.
 */
#include "game/persistence/save_serializer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>

#include "game/browser/fake/fake_workers.h"
#include "game/persistence/save_error.h"
#include "game/persistence/save_text.h"
#include "game/persistence/save_timeouts.h"
#include "game/persistence/save_worker.h"
#include "game/persistence/save_worker_protocol.h"

namespace qwib {
namespace {

// A fake clock: timers fire in due order as time is advanced.
class FakeTimeouts final : public SaveTimeouts {
 public:
  // Ids count up from 1 and are not reused, so clearing an old id cannot hit a newer timer.
  int setTimeout(double ms, std::function<void()> callback) override {
    const int id = next_++;
    timers_[id] = {now_ + ms, std::move(callback)};
    return id;
  }
  void clearTimeout(int id) override { timers_.erase(id); }
  // Fires everything due within the span, earliest first. A timer at 8000 is left alone by
  // advance(7999) from 0 and fires on a further advance(1); advance(0) runs what is due already.
  // The search starts over after each callback, so a timer set by a callback still fires in the
  // same call if it falls within the span.
  void advance(double ms) {
    const double until = now_ + ms;
    for (;;) {
      auto due = timers_.end();
      for (auto it = timers_.begin(); it != timers_.end(); ++it) {
        // The strict comparison lets the lower id win when two timers are due together, so they
        // fire in the order they were set.
        if (it->second.at <= until && (due == timers_.end() || it->second.at < due->second.at)) due = it;
      }
      if (due == timers_.end()) break;
      // The clock stands at the timer's own time during its callback, so a timer set from there
      // counts from that moment and not from the end of the span.
      now_ = due->second.at;
      // Moved out and erased before the call, because the callback may set or clear timers itself,
      // and a timer that has fired must not count as live.
      auto callback = std::move(due->second.callback);
      timers_.erase(due);
      callback();
    }
    now_ = until;
  }
  std::size_t live() const { return timers_.size(); }

 private:
  struct Timer {
    double at;
    std::function<void()> callback;
  };
  std::map<int, Timer> timers_;
  double now_ = 0;
  int next_ = 1;
};

// Collects the answer to one request. The counter covers both callbacks, so a second answer shows
// up as 2 and a missing one as 0. The callbacks hold a reference to it, so it has to live until
// the request is answered.
struct Outcome {
  std::optional<SerializedSave> done;
  std::optional<std::string> failed;
  int calls = 0;
};

class SaveSerializerTest : public ::testing::Test {
 protected:
  SaveSerializerTest() {
    // The fake worker answers with the real message handler, so the protocol is tested in both
    // directions.
    workers.respond = [](const std::string& message) { return handleSaveWorkerMessage(message); };
  }

  // Returns whether the request was taken. On false no callback is expected, and the caller has to
  // serialize the state itself.
  bool request(const Json& state, Outcome& out) {
    return serializer.serialize(
        state,
        [&out](SerializedSave s) {
          out.done = std::move(s);
          ++out.calls;
        },
        [&out](const std::string& reason) {
          out.failed = reason;
          ++out.calls;
        });
  }

  const Json state = Json::parse(R"({"saveVersion":3,"player":{"name":"Pombo 🐦"},"resources":{"popcorn":12.5}})");
  FakeWorkers workers;
  FakeTimeouts timeouts;
  // Declared after the two fakes it uses, so that it is built after them and destroyed before
  // them.
  SaveSerializer serializer{&workers, timeouts};
};

TEST_F(SaveSerializerTest, WorkerGivesWhatTheMainThreadGives) {
  Json live = state;
  // JSON has no NaN, and a text would carry null instead. That the worker can still name the path
  // proves the state reached it in a form that keeps such values.
  live["playTime"] = std::numeric_limits<double>::quiet_NaN();
  Outcome out;
  ASSERT_TRUE(request(live, out));
  live["player"]["name"] = "changed after the request";
  EXPECT_EQ(out.calls, 0) << "the answer comes from the event loop";
  workers.deliver();
  ASSERT_TRUE(out.done);
  // Puts the name back, so the main thread serializes the same state as the one that was posted.
  live["player"]["name"] = "Pombo 🐦";
  const SerializedSave local = serializeSaveSnapshot(live);
  EXPECT_EQ(out.done->json, local.json) << "the worker saw the state as it was when asked";
  EXPECT_EQ(out.done->encoded, local.encoded);
  EXPECT_EQ(out.done->unsafePaths, std::vector<std::string>{"state.playTime (non-finite)"})
      << "the copy keeps what a JSON text would turn into null";
  EXPECT_EQ(decodeSaveText(out.done->encoded), out.done->json);
  EXPECT_EQ(workers.scriptOf(1), "save_worker.js");
  EXPECT_EQ(timeouts.live(), 0u) << "the deadline is cleared";

  Outcome again;
  ASSERT_TRUE(request(state, again));
  workers.deliver();
  EXPECT_TRUE(again.done);
  EXPECT_EQ(workers.startedCount(), 1) << "one worker serves every request";
  EXPECT_FALSE(serializer.resting());
}

TEST_F(SaveSerializerTest, SilentWorkerTimesOutAndAFreshWorkerServesAfterTheRest) {
  workers.silent = true;
  Outcome out;
  ASSERT_TRUE(request(state, out));
  // The deadline is 8000 ms: one short of it the request is still pending, and the next
  // millisecond fails it.
  timeouts.advance(7999);
  workers.deliver();
  EXPECT_EQ(out.calls, 0);
  EXPECT_TRUE(serializer.pending());
  timeouts.advance(1);
  EXPECT_EQ(out.failed, "save_worker_timeout");
  EXPECT_EQ(out.calls, 1);
  EXPECT_TRUE(serializer.resting());
  EXPECT_FALSE(workers.running(1)) << "the worker is ended";

  // A late answer of the abandoned worker reaches nobody.
  workers.queueMessage(1, handleSaveWorkerMessage(encodeSaveWorkerRequest(state)));
  EXPECT_EQ(workers.deliver(), 0);

  workers.silent = false;
  Outcome declined;
  // The first failure costs one declined request. This one uses it up, so the next request is
  // taken again.
  EXPECT_FALSE(request(state, declined)) << "the next save runs on the main thread";
  // Waiting neither answers the declined request nor starts a worker; only a new request does.
  timeouts.advance(10000);
  EXPECT_EQ(declined.calls, 0);
  EXPECT_EQ(workers.startedCount(), 1);

  Outcome later;
  ASSERT_TRUE(request(state, later)) << "the worker is not given up for the rest of the page";
  workers.deliver();
  ASSERT_TRUE(later.done);
  EXPECT_EQ(later.done->encoded, serializeSaveSnapshot(state).encoded);
  EXPECT_EQ(workers.startedCount(), 2) << "a fresh worker";
  EXPECT_FALSE(serializer.resting());
}

// Requests declined after each failure in a row: the rest doubles up to its bound, and a served
// request starts the count again.
TEST_F(SaveSerializerTest, TheRestDoublesWithFailuresInARowAndAServedRequestEndsTheRun) {
  workers.silent = true;
  // One round of failure: posts a request, lets the newest worker report an error, and checks the
  // reason. The workers are numbered from 1, so the count of started ones is also the number of
  // the newest. It returns false if the request was declined, which would mean that the rest had
  // not ended.
  auto failOnce = [&] {
    Outcome out;
    if (!request(state, out)) return false;
    workers.queueError(workers.startedCount());
    workers.deliver();
    return out.failed == std::optional<std::string>("save_worker_failed");
  };
  // Counts the requests turned away until the rest is over. The last declined one ends it, so the
  // loop stops on resting() without posting anything, and the next failOnce finds a free
  // serializer.
  auto declinedBeforeTheNextTry = [&] {
    int declined = 0;
    Outcome out;
    while (serializer.resting() && !request(state, out)) ++declined;
    return declined;
  };
  std::vector<int> rests;
  for (int i = 0; i < 7; ++i) {
    ASSERT_TRUE(failOnce());
    rests.push_back(declinedBeforeTheNextTry());
  }
  // Each failure in a row doubles the rest, from 1 up to 32 after the sixth; the seventh stays at
  // 32.
  EXPECT_EQ(rests, (std::vector<int>{1, 2, 4, 8, 16, 32, 32}));
  EXPECT_EQ(workers.startedCount(), 7) << "each try after a rest starts a fresh worker";

  workers.silent = false;
  Outcome served;
  ASSERT_TRUE(request(state, served));
  workers.deliver();
  ASSERT_TRUE(served.done);
  workers.silent = true;
  // Had the run gone on, this failure would cost 32 declined requests again. It costs one, because
  // the served request set the count back.
  ASSERT_TRUE(failOnce());
  EXPECT_EQ(declinedBeforeTheNextTry(), 1) << "a served request ended the run of failures";
  EXPECT_EQ(timeouts.live(), 0u) << "the rest is counted in requests, not held by a timer";
}

TEST_F(SaveSerializerTest, EveryFailureRestsWithItsReason) {
  struct Case {
    const char* name;
    std::function<void(FakeWorkers&)> act;  // after the request was posted to worker 1
    const char* reason;
  };
  const Case cases[] = {
      {"error event", [](FakeWorkers& w) { w.queueError(1); }, "save_worker_failed"},
      {"messageerror", [](FakeWorkers& w) { w.queueMessageError(1); }, "save_worker_message_failed"},
      {"unreadable reply", [](FakeWorkers& w) { w.queueMessage(1, "\xFF\x00 not cbor"); },
       "save_worker_message_failed"},
      {"empty reply", [](FakeWorkers& w) { w.queueMessage(1, ""); }, "save_worker_message_failed"},
      {"reply cut inside its JSON text",
       [](FakeWorkers& w) {
         std::string reply = handleSaveWorkerMessage(encodeSaveWorkerRequest(Json{{"a", "long enough text"}}));
         w.queueMessage(1, reply.substr(0, 20));
       },
       "save_worker_message_failed"},
      {"worker's own error", [](FakeWorkers& w) { w.queueMessage(1, "Eoops"); }, "oops"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own worker, clock and serializer. The rest after one failure would
    // otherwise decline the next case, and the actions count on the worker being number 1.
    FakeWorkers w;
    w.silent = true;
    FakeTimeouts t;
    SaveSerializer s(&w, t);
    Outcome out;
    ASSERT_TRUE(s.serialize(
        state, [&](SerializedSave) { ++out.calls; },
        [&](const std::string& r) {
          out.failed = r;
          ++out.calls;
        }));
    c.act(w);
    w.deliver();
    EXPECT_EQ(out.failed, c.reason);
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(s.resting());
    EXPECT_FALSE(w.running(1));
    EXPECT_EQ(t.live(), 0u);
    // Goes past the 8000 ms deadline, where a timer left behind would have answered a second time.
    t.advance(10000);
    EXPECT_EQ(out.calls, 1) << "no second answer from the timer";
  }
}

TEST(SaveSnapshot, StateTheReaderWouldRefuseIsNeverWritten) {
  // Each pass wraps the value in one more array, so the nesting ends up deeper than kMaxSaveDepth.
  // Nothing in it refers to itself; too much depth is reported with the same reason as a circular
  // reference.
  Json deep = 1;
  for (int i = 0; i < kMaxSaveDepth + 1; ++i) deep = Json::array({std::move(deep)});
  struct Case {
    Json state;
    const char* reason;
  };
  const Case cases[] = {
      {{{"deep", deep}}, "save_contains_circular_reference"},
      // 1.6 MB of JSON is over 2 MiB as a save text.
      {{{"name", std::string(1600 * 1024, 'x')}}, "save_text_too_large"},
  };
  for (const auto& c : cases) {
    FakeWorkers workers;
    workers.respond = [](const std::string& message) { return handleSaveWorkerMessage(message); };
    FakeTimeouts timeouts;
    SaveSerializer serializer(&workers, timeouts);
    std::optional<std::string> failed;
    // The done callback is null, since both states must be refused. The worker's refusal arrives
    // as the failure reason and counts as a failure, so the serializer rests.
    ASSERT_TRUE(serializer.serialize(c.state, nullptr, [&](const std::string& r) { failed = r; }));
    workers.deliver();
    EXPECT_EQ(failed, c.reason) << "in the worker";
    EXPECT_TRUE(serializer.resting());
    try {
      // The main thread must refuse with the same reason, or a state turned away by the worker
      // could be written through the fallback.
      serializeSaveSnapshot(c.state);
      ADD_FAILURE() << "no throw on the main thread";
    } catch (const SaveError& e) {
      EXPECT_STREQ(e.what(), c.reason) << "on the main thread";
    }
  }
  // Guards the limit from below: 1500 * 1024 = 1,536,000 characters still fit, while the 1,638,400
  // of the case above do not.
  EXPECT_NO_THROW(serializeSaveSnapshot({{"name", std::string(1500 * 1024, 'x')}}));
}

TEST_F(SaveSerializerTest, AFailedPostIsRejectedLaterNotInsideTheCall) {
  workers.failPost = true;
  Outcome out;
  // The request counts as taken although posting failed. The failure comes through a timer of 0
  // ms, so the caller is not called back before serialize has returned, but the rest begins at
  // once.
  ASSERT_TRUE(request(state, out));
  EXPECT_EQ(out.calls, 0);
  EXPECT_TRUE(serializer.resting());
  timeouts.advance(0);
  EXPECT_EQ(out.failed, "save_worker_snapshot_failed");
  // Neither the deadline nor anything else may answer the request again.
  timeouts.advance(10000);
  EXPECT_EQ(out.calls, 1);
}

TEST_F(SaveSerializerTest, NoWorkerMeansNoRequest) {
  workers.available = false;
  Outcome out;
  EXPECT_FALSE(request(state, out));
  // Missing worker support is no failure. Only an attempt that went wrong leads to a rest.
  EXPECT_FALSE(serializer.resting()) << "nothing failed";
  EXPECT_EQ(workers.startedCount(), 0);

  SaveSerializer none(nullptr, timeouts);
  // Null callbacks do no harm here, since a declined request calls neither of them.
  EXPECT_FALSE(none.serialize(state, nullptr, nullptr));

  workers.available = true;
  workers.failStart = true;
  EXPECT_FALSE(request(state, out)) << "creation threw";
  EXPECT_TRUE(serializer.resting());
  workers.failStart = false;
  // Starting would work again now, but the rest after the failed start still declines this
  // request.
  EXPECT_FALSE(request(state, out));
  EXPECT_EQ(out.calls, 0);
}

TEST_F(SaveSerializerTest, CancelEndsTheWorkerWithoutARest) {
  workers.silent = true;
  Outcome first;
  ASSERT_TRUE(request(state, first));
  Outcome overlapping;
  EXPECT_FALSE(request(state, overlapping)) << "one request at a time";
  // Cancelling answers the pending request at once, inside the call, with the default reason. It
  // ends the worker and clears the deadline, but being intended it brings no rest, so the next
  // request gets a fresh worker straight away.
  serializer.cancel();
  EXPECT_EQ(first.failed, "save_serialization_cancelled");
  EXPECT_FALSE(serializer.resting());
  EXPECT_FALSE(workers.running(1));
  EXPECT_EQ(timeouts.live(), 0u);

  workers.silent = false;
  Outcome next;
  ASSERT_TRUE(request(state, next));
  workers.deliver();
  ASSERT_TRUE(next.done) << "a fresh worker answers";
  EXPECT_EQ(workers.startedCount(), 2);

  workers.silent = true;
  Outcome forced;
  ASSERT_TRUE(request(state, forced));
  // A reason given by the caller replaces the default and reaches the failure callback unchanged.
  serializer.cancel("forced_write");
  EXPECT_EQ(forced.failed, "forced_write");
  serializer.cancel();  // nothing pending: nothing happens
  EXPECT_EQ(forced.calls, 1);
}

TEST_F(SaveSerializerTest, ReplyWithNothingPendingIsIgnored) {
  Outcome out;
  ASSERT_TRUE(request(state, out));
  workers.deliver();
  ASSERT_TRUE(out.done);
  // The worker is still running and could send this, but with no request out there is nothing to
  // fail. The same text during a request would count as a broken reply and bring a rest.
  workers.queueMessage(1, "garbage");
  workers.deliver();
  EXPECT_FALSE(serializer.resting());
  EXPECT_EQ(out.calls, 1);
}

}  // namespace
}  // namespace qwib

namespace qwib {
namespace {

// The record's copy is asked of the worker only for the text it made last, with nothing else out.
TEST_F(SaveSerializerTest, APutIsAskedOnlyForTheTextTheWorkerHolds) {
  // The fixture's handler treats each message on its own. A put depends on the text made before
  // it, so here one SaveWorker is kept alive by the lambda and handles all messages.
  workers.makeProgram = [] {
    auto worker = std::make_shared<SaveWorker>(nullptr);  // no database there: it takes no put
    return [worker](const std::string& m, std::function<void(std::string)> reply) { worker->handle(m, reply); };
  };
  // A result of false tells the page to write the record itself. When the serializer can see that
  // the worker does not hold the text, it is settled without a message.
  auto put = [this](const std::string& text) { return serializer.putRecord(R"({"key":"qwib_save"})", text); };
  Pending<bool> none = put("anything");
  ASSERT_TRUE(none.isResolved());
  EXPECT_FALSE(none.value()) << "nothing serialized yet";

  Outcome out;
  ASSERT_TRUE(request(state, out));
  // Taken after the serialization was posted. The count must still be the same below, which proves
  // that the declined puts sent nothing.
  const int posted = workers.postedCount();
  EXPECT_FALSE(put("anything").value()) << "a serialization is out";
  workers.deliver();
  const std::string text = out.done->encoded;
  EXPECT_EQ(serializer.heldText(), text);
  EXPECT_FALSE(put(text + "x").value()) << "another text";
  EXPECT_EQ(workers.postedCount(), posted);

  // The exact text the worker made last, with nothing else out, is the one case that is posted.
  // The answer therefore has to wait for deliver.
  Pending<bool> asked = put(text);
  EXPECT_EQ(workers.postedCount(), posted + 1);
  EXPECT_FALSE(asked.settled());
  workers.deliver();
  ASSERT_TRUE(asked.isResolved());
  EXPECT_FALSE(asked.value()) << "the worker did not take it: the page puts it";
  // The text is no longer counted as held after the put, even though it was not taken, so the same
  // put would not be asked again.
  EXPECT_TRUE(serializer.heldText().empty());
  EXPECT_FALSE(serializer.resting()) << "a put not taken is no failure";

  Outcome again;
  ASSERT_TRUE(request(state, again));
  workers.deliver();
  // No request is pending here, but the worker still runs and holds a text. Ending it must clear
  // that too, or a later put would be sent to a worker that does not know the text.
  serializer.cancel();
  EXPECT_TRUE(serializer.heldText().empty()) << "an ended worker holds nothing";
}

}  // namespace
}  // namespace qwib
