/*
 * Drives the Steam state through a fake client: its start, the pumping of callbacks, and the two
 * kinds of work that wait for them, achievement syncs and web API tickets. The start tests compare
 * the printed lines and the order of client calls. The pump tests put work into a state by hand,
 * call pump_callbacks with a chosen time, and read the answer from a one-shot receiver. The last
 * tests put the state under a fake app and check which run events pump it and how long the
 * background pump goes on.
 */
#include "src/steam_requests/steam_state.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "src/main/steam_start.h"
#include "src/steam_requests/fake_steam_client.h"
#include "tests/host/fake_host.h"

namespace qwib::host {
namespace {

using namespace std::chrono_literals;

// Collects what the start prints. The sinks hold this, so a Lines object must outlive the state
// that was given them; later callbacks still print through errSink.
struct Lines {
  std::string out, err;
  ErrorSink outSink() {
    return [this](std::string_view t) { out += t; };
  }
  ErrorSink errSink() {
    return [this](std::string_view t) { err += t; };
  }
};

TEST(SteamStart, FailedStartPrintsTheReasonAndCarriesOn) {
  struct Case {
    SteamInitResult result;
    const char* reason;
  } cases[] = {
      {SteamInitResult::Failed, "Some other failure"},
      {SteamInitResult::VersionMismatch, "Steam client appears to be out of date"},
      {SteamInitResult::NoSteamClient, "We cannot connect to Steam, steam probably isn't running"},
      {SteamInitResult::Other, "We cannot connect to Steam, steam probably isn't running"},
  };
  for (const auto& c : cases) {
    // Both variables are cleared for each case, so the values checked below must come from this
    // start and not from the one before.
    unsetenv("SteamAppId");
    unsetenv("SteamGameId");
    auto client = std::make_shared<FakeSteamClient>(c.result);
    Lines lines;
    auto shared = init_steam_state(480, client, lines.outSink(), lines.errSink());
    EXPECT_EQ(lines.err, std::string("[Steam] Could not initialise (App ID 480): ") + c.reason + "\n");
    EXPECT_EQ(lines.out, "");
    // The id is put into the environment even when the start fails.
    EXPECT_STREQ(std::getenv("SteamAppId"), "480");
    EXPECT_STREQ(std::getenv("SteamGameId"), "480");
    // After a failed init the client is not called again: no manual dispatch, no handler, no
    // request for stats.
    EXPECT_EQ(client->calls(), std::vector<std::string>{"init"});
    auto state = shared->lock();
    // The state exists but holds no client, so the program can go on without Steam.
    EXPECT_FALSE(state->client);
    EXPECT_FALSE(state->callback_runner);
    EXPECT_FALSE(state->stats_requested);
    EXPECT_FALSE(state->stats_callback);
  }
}

TEST(SteamStart, NotRunningClientIsTheDefault) {
  Lines lines;
  auto shared = init_steam_state(7, makeNotRunningSteamClient(), lines.outSink(), lines.errSink());
  EXPECT_EQ(lines.err,
            "[Steam] Could not initialise (App ID 7): We cannot connect to Steam, steam probably isn't running\n");
}

TEST(SteamStart, SuccessfulStartUsesManualDispatchAndAsksForStats) {
  auto client = std::make_shared<FakeSteamClient>(SteamInitResult::Ok);
  Lines lines;
  auto shared = init_steam_state(12, client, lines.outSink(), lines.errSink());
  EXPECT_EQ(lines.out, "[Steam] Initialised successfully - App ID 12\n");
  EXPECT_EQ(lines.err, "");
  // The order matters as well as the set: manual dispatch comes before the first callbacks are
  // run, and the handler is registered before the stats are requested, so the answer finds it in
  // place.
  EXPECT_EQ(client->calls(),
            (std::vector<std::string>{"init", "manual-dispatch", "register:1101", "request-stats", "run-callbacks"}));
  EXPECT_EQ(client->interfaceVersions(), steamInterfaceVersions());
  auto state = shared->lock();
  EXPECT_TRUE(state->client && state->callback_runner && state->stats_requested);
  // Asking for the stats does not make them ready; that takes the callback.
  EXPECT_FALSE(state->stats_ready->load());
  EXPECT_TRUE(client->hasHandler(kSteamUserStatsReceived));

  // Callbacks reach the handler only when the state is pumped.
  client->queueCallback({kSteamUserStatsReceived, 1, {}});
  EXPECT_FALSE(state->stats_ready->load());
  pump_callbacks(*state);
  EXPECT_TRUE(state->stats_ready->load());

  // The second field is the result: 1 made the stats ready above, while 3 takes that back and
  // prints the reason.
  client->queueCallback({kSteamUserStatsReceived, 3, {}});
  pump_callbacks(*state);
  EXPECT_FALSE(state->stats_ready->load());
  EXPECT_EQ(lines.err, "[Steam] User stats callback failed: EResult 3 (no connection)\n");
}

// A deferred sync with one waiter; the receiver tells what it got.
struct SyncProbe {
  OneShotReceiver<std::vector<std::string>> receiver;
  DeferredAchievementSync sync;
};

// Builds a sync and keeps the receiving end beside it. The probe must live as long as an answer is
// wanted, because a sync whose receiver is gone counts as abandoned.
SyncProbe deferred(std::vector<std::string> ids, SteamClock::time_point deadline) {
  auto [sender, receiver] = makeOneShot<std::vector<std::string>>();
  SyncProbe probe{std::move(receiver), {}};
  probe.sync.ids = std::move(ids);
  probe.sync.waiters.push_back(std::move(sender));
  probe.sync.deadline = deadline;
  return probe;
}

// A state as it stands after a successful start, with the stats asked for but not yet there. The
// tests set its fields directly and need no lock, as nothing else touches it.
class SteamPump : public ::testing::Test {
 protected:
  SteamPump() {
    state.client = client;
    state.callback_runner = true;
    state.stats_requested = true;
    // Stands in for the unlocking of achievements: it records the ids of each call in order and
    // returns them as the answer for the waiters.
    state.apply_achievements = [this](SteamClient&, const std::vector<std::string>& ids) {
      applied.push_back(ids);
      return ids;
    };
  }
  std::shared_ptr<FakeSteamClient> client = std::make_shared<FakeSteamClient>();
  SteamState state;
  std::vector<std::vector<std::string>> applied;
  // Read once and then passed to the pump with offsets, so deadlines are reached without sleeping.
  SteamClock::time_point now = SteamClock::now();
};

TEST_F(SteamPump, WaitingSyncsKeepTheirOrderUntilTheStatsArrive) {
  auto a = deferred({"a"}, now + 750ms);
  auto b = deferred({"b"}, now + 750ms);
  auto c = deferred({"c"}, now + 750ms);
  // Only the sync moves into the queue; the receivers stay in a, b and c and keep the waiters
  // alive.
  for (auto* p : {&a, &b, &c}) state.deferred_syncs.push_back(std::move(p->sync));

  pump_callbacks(state, now);
  // With no stats and no deadline reached, a turn of the pump leaves the queue as it was.
  ASSERT_EQ(state.deferred_syncs.size(), 3u);
  EXPECT_EQ(state.deferred_syncs[0].ids, std::vector<std::string>{"a"});
  EXPECT_EQ(state.deferred_syncs[2].ids, std::vector<std::string>{"c"});
  EXPECT_TRUE(state.stats_requested);

  // The flag is set directly, in place of a stats callback, and the next turn then works through
  // the whole queue.
  state.stats_ready->store(true);
  pump_callbacks(state, now + 10ms);
  EXPECT_TRUE(state.deferred_syncs.empty());
  EXPECT_EQ(applied, (std::vector<std::vector<std::string>>{{"a"}, {"b"}, {"c"}}));
  EXPECT_EQ(b.receiver.wait(), std::vector<std::string>{"b"});
}

TEST_F(SteamPump, ExpiredSyncsAnswerEmptyAndAskForStatsAgain) {
  auto a = deferred({"a"}, now + 750ms);
  state.deferred_syncs.push_back(std::move(a.sync));
  pump_callbacks(state, now + 750ms);  // equal to the deadline counts as expired
  // The waiter gets an empty list and is not left hanging.
  EXPECT_EQ(a.receiver.wait(), std::vector<std::string>{});
  // Clearing the flag is what allows the stats to be requested again.
  EXPECT_FALSE(state.stats_requested);
  EXPECT_TRUE(applied.empty());

  // An empty queue leaves the flag alone.
  state.stats_requested = true;
  pump_callbacks(state, now);
  EXPECT_TRUE(state.stats_requested);
}

TEST_F(SteamPump, SyncsNobodyWaitsForAreDropped) {
  {
    // The probe and its receiver die at the end of this block, while the sync lives on in the
    // queue.
    auto gone = deferred({"gone"}, now + 750ms);
    state.deferred_syncs.push_back(std::move(gone.sync));
  }
  // With the stats ready a sync would normally be applied, so an empty record below can only come
  // from the missing waiter.
  state.stats_ready->store(true);
  pump_callbacks(state, now);
  EXPECT_TRUE(state.deferred_syncs.empty());
  EXPECT_TRUE(applied.empty());
}

// Makes a pending ticket request and hands its receiver back through the first parameter,
// replacing what that held. The caller sets live_ticket itself.
WebApiTicketRequest ticketRequest(OneShotReceiver<std::optional<std::string>>& receiver,
                                  SteamClock::time_point deadline, uint32_t ticket) {
  auto [sender, r] = makeOneShot<std::optional<std::string>>();
  receiver = std::move(r);
  WebApiTicketRequest request;
  request.waiters.push_back(std::move(sender));
  request.deadline = deadline;
  // The result slot is shared, so a ticket can be written into it from outside while the request
  // sits in the state.
  request.result = std::make_shared<Guarded<TicketResult>>(TicketPending{});
  request.ticket = ticket;
  return request;
}

TEST_F(SteamPump, TicketRequestWaitsThenHandsOutTheTicket) {
  OneShotReceiver<std::optional<std::string>> receiver;
  state.ticket_request = ticketRequest(receiver, now + 5s, 9);
  state.live_ticket = 9;
  // A second owner of the slot, through which the test delivers the ticket.
  auto slot = state.ticket_request->result;

  pump_callbacks(state, now);
  ASSERT_TRUE(state.ticket_request);  // still pending

  *slot->lock() = TicketReady{"0A1B"};
  pump_callbacks(state, now + 1s);
  EXPECT_FALSE(state.ticket_request);
  auto answer = receiver.wait();
  // The outer optional tells that an answer was sent at all, the inner one whether it holds a
  // ticket.
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ(**answer, "0A1B");
  EXPECT_EQ(state.live_ticket, 9u);  // valid until the next request
}

TEST_F(SteamPump, ExpiredOrAbandonedTicketRequestIsCancelled) {
  OneShotReceiver<std::optional<std::string>> receiver;
  state.ticket_request = ticketRequest(receiver, now + 5s, 4);
  state.live_ticket = 4;
  // As with the syncs, reaching the deadline exactly counts as expired.
  pump_callbacks(state, now + 5s);
  auto answer = receiver.wait();
  ASSERT_TRUE(answer);
  EXPECT_FALSE(*answer);  // the command answers null
  EXPECT_FALSE(state.live_ticket);
  // Dropping the request is not enough: the ticket must also be cancelled at the client, by its
  // own handle.
  EXPECT_EQ(client->calls().back(), "cancel-ticket:4");

  {
    // This receiver ends with the block, so the request is abandoned long before its deadline of 5
    // seconds.
    OneShotReceiver<std::optional<std::string>> dropped;
    state.ticket_request = ticketRequest(dropped, now + 5s, 5);
  }
  state.live_ticket = 5;
  pump_callbacks(state, now);
  EXPECT_FALSE(state.ticket_request);
  EXPECT_FALSE(state.live_ticket);
  EXPECT_EQ(client->calls().back(), "cancel-ticket:5");
}

TEST(SteamRunEventHook, PumpsOnlyOnItsEventsAndNeverWaits) {
  testing::FakeApp app;
  auto client = std::make_shared<FakeSteamClient>();
  auto shared = std::make_shared<SharedSteamState>();
  shared->lock()->client = client;
  shared->lock()->callback_runner = true;
  app.states().manage(shared);

  // Counts the turns from the client's record of calls, which grows through the whole test; the
  // expected numbers are therefore running totals.
  auto pumps = [&] {
    auto calls = client->calls();
    return std::count(calls.begin(), calls.end(), "run-callbacks");
  };
  for (RunEvent e : {RunEvent::Exit, RunEvent::ExitRequested, RunEvent::Other}) steam_run_event_hook(app, e);
  EXPECT_EQ(pumps(), 0);
  for (RunEvent e : {RunEvent::Ready, RunEvent::Resumed, RunEvent::MainEventsCleared}) steam_run_event_hook(app, e);
  EXPECT_EQ(pumps(), 3);

  {
    // The hook runs on the thread that already holds the lock, so waiting for it here would never
    // end. It has to skip the turn, and the count stays at 3.
    auto held = shared->lock();  // a nested turn while the lock is held
    steam_run_event_hook(app, RunEvent::MainEventsCleared);
  }
  EXPECT_EQ(pumps(), 3);
}

TEST(SteamCallbackPump, RunsWhileWorkIsPendingAndStops) {
  testing::FakeApp app;
  auto client = std::make_shared<FakeSteamClient>();
  auto shared = std::make_shared<SharedSteamState>();
  app.states().manage(shared);
  OneShotReceiver<std::optional<std::string>> receiver;
  {
    // The lock is held only within this block; the posted pump turn needs the state for itself.
    auto state = shared->lock();
    state->client = client;
    state->callback_runner = true;
    // With an hour to go, the request cannot expire during the test, so only the ticket can end
    // it.
    state->ticket_request = ticketRequest(receiver, SteamClock::now() + 1h, 1);
    apply_pump_start_rule(*state, app);
    EXPECT_TRUE(state->pump_running);
    apply_pump_start_rule(*state, app);  // one pump at a time
  }
  // The pump posts its work to the main queue and does not touch the state until that queue is run
  // here.
  ASSERT_TRUE(app.waitForPost(testing::kThreadDeadline));
  EXPECT_EQ(app.runMainQueue(), 1);
  // The ticket is still pending after this turn, so the pump must go on.
  EXPECT_TRUE(shared->lock()->pump_running);

  *shared->lock()->ticket_request->result->lock() = TicketReady{"FF"};
  ASSERT_TRUE(app.waitForPost(testing::kThreadDeadline));
  app.runMainQueue();
  auto answer = receiver.wait();
  ASSERT_TRUE(answer && *answer);
  EXPECT_EQ(**answer, "FF");
  // The turn that answers the last request also clears the flag, which lets a later request start
  // a new pump.
  EXPECT_FALSE(shared->lock()->pump_running);
  EXPECT_FALSE(app.waitForPost(100ms));  // the pump has stopped
}

}  // namespace
}  // namespace qwib::host
