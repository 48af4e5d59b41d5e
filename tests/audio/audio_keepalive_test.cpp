// The keepalive over the recording fake: nothing before the first gesture, the
// states hook `N` reports, the bounded back-off, "unsupported" without Web Audio,
// and the suspend the game asks for when every sound is muted.
#include "game/audio/audio_keepalive.h"

#include <gtest/gtest.h>

#include "game/browser/fake/fake_audio.h"
#include "game/browser/fake/fake_media.h"
#include "game/browser/fake/fake_page_events.h"
#include "game/browser/fake/fake_timers.h"

namespace qwib {
namespace {

// The keepalive is given the fakes by pointer or reference, so it is declared last: it is built
// after them and destroyed before them.
struct KeepaliveRig {
  FakeAudio audio;
  FakeTimers timers;
  FakeMedia media;
  FakePageEvents pageEvents;
  AudioKeepalive keepalive{&audio, timers, &media, &pageEvents};
  KeepaliveRig() { keepalive.install(); }
  std::string state() { return keepalive.getDebugState()["contextState"].get<std::string>(); }
};

TEST(AudioKeepalive, StartsOnTheFirstGesture) {
  KeepaliveRig rig;
  EXPECT_EQ(rig.state(), "uninitialized");
  EXPECT_EQ(rig.audio.graphsCreated, 0);
  rig.audio.gesture();
  // The gesture only sets the start going; flush lets the fake deliver the pending results, so the
  // state is read after it.
  rig.audio.flush();
  EXPECT_EQ(rig.state(), "running");
  Json debug = rig.keepalive.getDebugState();
  EXPECT_TRUE(debug["mediaElementReady"].get<bool>());
  EXPECT_FALSE(debug["mediaElementPaused"].get<bool>());
  EXPECT_FALSE(debug["documentHidden"].get<bool>());
  EXPECT_DOUBLE_EQ(rig.audio.masterGainTarget, AudioKeepalive::kMasterGain);
  // A second gesture must reuse the existing graph, or each click would add another.
  rig.audio.gesture();
  EXPECT_EQ(rig.audio.graphsCreated, 1);
}

TEST(AudioKeepalive, MissingWebAudioIsUnsupportedAndNeverRetried) {
  KeepaliveRig rig;
  // The flag is set after install and still counts, because support is only found out at the
  // gesture.
  rig.audio.noWebAudio = true;
  rig.audio.gesture();
  rig.audio.flush();
  EXPECT_EQ(rig.state(), "unsupported");
  EXPECT_EQ(rig.timers.pendingTimers(), 0u);
  // Focus normally prompts a resume, so zero calls show that "unsupported" is final.
  rig.audio.focus();
  EXPECT_EQ(rig.audio.resumeCalls, 0);
}

TEST(AudioKeepalive, FailuresBackOffThenWaitForTheNextSignal) {
  KeepaliveRig rig;
  rig.audio.resumeFails = true;
  rig.audio.gesture();
  rig.audio.flush();
  // 150, 300, 600, 1200, 2400 ms: five retries, one pending at a time.
  const double delays[] = {150, 300, 600, 1200, 2400};
  // The count already includes the gesture's own failed attempt, so the loop measures the retries
  // alone.
  int resumes = rig.audio.resumeCalls;
  for (double delay : delays) {
    EXPECT_TRUE(rig.keepalive.retryPending());
    EXPECT_EQ(rig.timers.pendingTimers(), 1u);
    // Stopping 1 ms short and then adding that 1 ms shows that the retry comes neither early nor
    // late. Flush then reports the failure, which sets up the next, doubled delay.
    rig.timers.advance(delay - 1);
    EXPECT_EQ(rig.audio.resumeCalls, resumes);
    rig.timers.advance(1);
    rig.audio.flush();
    EXPECT_EQ(rig.audio.resumeCalls, ++resumes);
  }
  EXPECT_FALSE(rig.keepalive.retryPending());
  // A whole minute without another call shows that the retries have ended and are not just further
  // apart.
  rig.timers.advance(60000);
  EXPECT_EQ(rig.audio.resumeCalls, resumes);

  rig.audio.resumeFails = false;
  rig.audio.focus();
  rig.audio.flush();
  EXPECT_EQ(rig.state(), "running");
}

TEST(AudioKeepalive, LeavingRunningWhileVisibleRetriesButHiddenWaits) {
  KeepaliveRig rig;
  rig.audio.gesture();
  rig.audio.flush();
  rig.media.setHidden(true);
  // Being hidden, the page gets no retry for this loss; becoming visible is the signal that
  // resumes it.
  rig.audio.setContextState("suspended");
  EXPECT_FALSE(rig.keepalive.retryPending());
  rig.media.setHidden(false);  // visible again: resumes at once
  rig.audio.flush();
  EXPECT_EQ(rig.state(), "running");
  rig.audio.setContextState("suspended");
  EXPECT_TRUE(rig.keepalive.retryPending());
  // The delay is the first one, 150 ms.
  rig.timers.advance(150);
  rig.audio.flush();
  EXPECT_EQ(rig.state(), "running");
}

TEST(AudioKeepalive, MutedSuspendsWithoutRetryUntilSoundReturns) {
  KeepaliveRig rig;
  rig.audio.gesture();
  rig.audio.flush();
  // The suspend shows at once, without a flush, and since it was asked for it must not set off a
  // retry.
  rig.keepalive.setSoundWanted(false);
  EXPECT_EQ(rig.state(), "suspended");
  EXPECT_FALSE(rig.keepalive.retryPending());
  // Focus would resume a context that had merely failed, but muting takes precedence until sound
  // is wanted again.
  rig.audio.focus();
  rig.audio.flush();
  EXPECT_EQ(rig.state(), "suspended");
  rig.keepalive.setSoundWanted(true);
  rig.audio.flush();
  EXPECT_EQ(rig.state(), "running");
}

}  // namespace
}  // namespace qwib
