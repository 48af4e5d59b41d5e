// The sound manager over the recording fake: music changes with fades, late and
// failed loads, file loads held until the first frame, refused autoplay and the first gesture, mute and volume, effect pools,
// the ore break's spacing and pitch walk, effect fades and the arena's sounds.
#include "game/audio/sound_manager.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "game/base/random.h"
#include "game/browser/fake/fake_audio.h"
#include "game/browser/fake/fake_media.h"
#include "game/browser/fake/fake_storage.h"
#include "game/browser/fake/fake_timers.h"

namespace qwib {
namespace {

// The full source strings, as only() and withSource() take a path, while of() and playing() take a
// bare name and pass it through soundPath().
const std::string kGeneral = "assets/sounds/general-soundtrack.mp3";
const std::string kCastle = "assets/sounds/castle-soundtrack.mp3";
const std::string kClick = "assets/sounds/click-sound.mp3";
const std::string kRain = "assets/sounds/rain-sound.mp3";

// Ties one manager to fakes that a test can inspect and drive by hand: time moves through
// timers.advance(), and pending loads and plays settle through audio.flush(). The manager is
// declared last, so it is destroyed first, while the fakes it was given still exist.
struct SoundRig {
  FakeAudio audio;
  FakeTimers timers;
  FakeStorage storage;
  FakeMedia media;
  Random random{7};
  std::unique_ptr<SoundManager> sound;

  // With `unlocked` false, plays are refused until audio.gesture() is called. The flag is set
  // before make(), so the manager starts under the chosen rule.
  explicit SoundRig(bool unlocked = true) {
    audio.autoplayAllowed = unlocked;
    make();
  }
  // Also called by tests that first write settings into `storage`: the second manager reads them
  // as it is built. The old manager goes away only once the new one is constructed.
  void make() { sound = std::make_unique<SoundManager>(&audio, timers, &storage, &media, random); }
  // Settles loads and plays, then lets the fades run out.
  void settle(double ms = 2000) {
    // A music fade starts once its load and play have settled, so the flush has to come before the
    // time. The second flush settles whatever the timers set going.
    audio.flush();
    timers.advance(ms);
    audio.flush();
  }
  // The count check doesn't stop the test, so at(0) guards the empty case by throwing, and with
  // several matches the first is returned. Tests hold on to the reference while more elements are
  // created, so the fake must not move its elements.
  FakeAudio::Element& only(const std::string& src) {
    auto ids = audio.withSource(src);
    EXPECT_EQ(ids.size(), 1u) << src;
    return audio.el(ids.at(0));
  }
  std::vector<Audio::ElementId> of(const char* file) const { return audio.withSource(SoundManager::soundPath(file)); }
  // The one voice of `file` that is playing; 0 when none or several play.
  Audio::ElementId playing(const char* file) const {
    Audio::ElementId found = 0;
    for (Audio::ElementId id : of(file)) {
      if (audio.elements().at(id).paused) continue;
      // Two voices at once have no single answer. A test that expects one voice of an overlapping
      // effect must first let the other's fade run out.
      if (found) return 0;
      found = id;
    }
    return found;
  }
};

TEST(SoundManager, MusicCrossFadesBetweenTracks) {
  SoundRig rig;
  rig.sound->setMusicVolume(0.5);
  rig.sound->playMusic("general");
  rig.settle();
  FakeAudio::Element& general = rig.only(kGeneral);
  EXPECT_FALSE(general.paused);
  EXPECT_TRUE(general.loop);
  EXPECT_DOUBLE_EQ(general.volume, 0.5);

  rig.sound->playMusic("castle");
  rig.audio.flush();
  FakeAudio::Element& castle = rig.only(kCastle);
  rig.timers.advance(50);  // one step: the old falls, the new rises
  // Both moves are a tenth of 0.5, which fits a fade of ten steps of 50 ms. The 600 ms advanced
  // below are therefore more than the remaining 450 ms.
  EXPECT_NEAR(general.volume, 0.45, 1e-9);
  EXPECT_NEAR(castle.volume, 0.05, 1e-9);
  EXPECT_FALSE(general.paused);
  rig.timers.advance(600);
  EXPECT_TRUE(general.paused);
  EXPECT_DOUBLE_EQ(general.volume, 0);
  EXPECT_DOUBLE_EQ(castle.volume, 0.5);
  EXPECT_EQ(rig.sound->getCurrentTrack(), "castle");

  // Back to a loaded track: no second load.
  rig.sound->playMusic("general");
  rig.settle();
  EXPECT_EQ(general.loads, 1);
  EXPECT_FALSE(general.paused);
  EXPECT_TRUE(castle.paused);
}

TEST(SoundManager, SameKeyDoesNothingAndNoneIsSilence) {
  SoundRig rig;
  rig.sound->playMusic("general");
  rig.settle();
  int plays = rig.audio.totalPlays();
  // Off and on again, so the current track is resumed by one more play. The count taken after this
  // is the baseline for the repeated request, which must add nothing to it.
  rig.sound->toggleMusic();
  rig.sound->toggleMusic();
  rig.settle();
  int afterToggle = rig.audio.totalPlays();
  rig.sound->playMusic("general");
  rig.settle();
  EXPECT_EQ(rig.audio.totalPlays(), afterToggle);
  EXPECT_GT(afterToggle, plays);  // re-enabling resumed the current track

  rig.sound->playMusic("none");
  rig.settle();
  EXPECT_TRUE(rig.only(kGeneral).paused);
  EXPECT_EQ(rig.sound->getCurrentTrack(), "none");
}

TEST(SoundManager, LateLoadAfterMovingOnIsNotStarted) {
  SoundRig rig;
  rig.sound->playMusic("general");
  // No flush lies between the two requests, so the first load is still pending when the wanted
  // track changes. When it completes in settle(), the manager has to compare it with the current
  // track, or both tracks would sound.
  rig.sound->playMusic("castle");  // before the general track finished loading
  rig.settle();
  EXPECT_TRUE(rig.only(kGeneral).paused);
  EXPECT_EQ(rig.only(kGeneral).plays, 0);
  EXPECT_FALSE(rig.only(kCastle).paused);
}

TEST(SoundManager, FailedLoadLeavesSilenceAndRetriesOnTheNextRequest) {
  SoundRig rig;
  // The fake fails this source until the set is cleared, so the element exists and counts one load
  // but is never played.
  rig.audio.failingLoads.insert(kGeneral);
  rig.sound->playMusic("general");
  rig.settle();
  EXPECT_EQ(rig.only(kGeneral).plays, 0);
  EXPECT_EQ(rig.only(kGeneral).loads, 1);
  EXPECT_EQ(rig.timers.pendingTimers(), 0u);  // no retry loop

  rig.audio.failingLoads.clear();
  // A request for the track that is already current does nothing, as the test above shows. Going
  // by way of castle makes "general" a change again, and that is what brings the second load.
  rig.sound->playMusic("castle");
  rig.sound->playMusic("general");
  rig.settle();
  EXPECT_EQ(rig.only(kGeneral).loads, 2);
  EXPECT_FALSE(rig.only(kGeneral).paused);
}

TEST(SoundManager, RefusedAutoplayStartsOnTheFirstGesture) {
  SoundRig rig(false);
  rig.sound->playMusic("general");
  rig.settle();
  EXPECT_TRUE(rig.only(kGeneral).paused);
  // The refusal is remembered, so the gesture below can start the track without another
  // playMusic() call.
  EXPECT_TRUE(rig.sound->debugState()["awaitingGesture"].get<bool>());

  rig.audio.gesture();
  rig.settle();
  EXPECT_FALSE(rig.only(kGeneral).paused);
  // No settings are stored in this rig, so 0.1 is the default music volume and the end of the
  // fade-in.
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).volume, 0.1);
  EXPECT_FALSE(rig.sound->debugState()["awaitingGesture"].get<bool>());
}

// A browser that lets a silent element autoplay and pauses it as the fade-in makes it audible:
// the play "succeeded", so only the next gesture can bring the music back.
TEST(SoundManager, MusicPausedByTheBrowserStartsOnTheNextGesture) {
  SoundRig rig(false);
  rig.audio.silentAutoplay = true;
  rig.sound->playMusic("general");
  rig.settle();
  ASSERT_TRUE(rig.only(kGeneral).paused);
  // The play was accepted at volume 0, so no refusal was recorded. The gesture handling can't rely
  // on this flag alone: it must also notice that the wanted track is paused.
  EXPECT_FALSE(rig.sound->debugState()["awaitingGesture"].get<bool>());

  rig.audio.gesture();
  rig.settle();
  EXPECT_FALSE(rig.only(kGeneral).paused);
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).volume, 0.1);
  // One play the browser accepted and then paused, and one from the gesture.
  EXPECT_EQ(rig.only(kGeneral).plays, 2);

  // A position to recognise: a restart from the beginning would show here even if the play count
  // did not.
  rig.only(kGeneral).currentTime = 30;
  rig.audio.gesture();  // playing: left alone
  rig.settle();
  EXPECT_EQ(rig.only(kGeneral).plays, 2);
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).currentTime, 30);

  rig.sound->toggleMusic();  // the player's own pause stays
  rig.audio.gesture();
  rig.settle();
  EXPECT_TRUE(rig.only(kGeneral).paused);
  EXPECT_EQ(rig.only(kGeneral).plays, 2);
}

// Held until the page's first frame is on screen: nothing is fetched, an effect asked for meanwhile
// is skipped, and on release the current track and ambience start (a gesture that came first counts).
TEST(SoundManager, HeldFileLoadsFetchNothingAndTheReleaseStartsWhatIsWanted) {
  // Autoplay is locked as well, so the music can start after the release only if the gesture made
  // during the hold was remembered.
  SoundRig rig(false);
  rig.sound->holdFileLoads();
  rig.sound->playMusic("castle");
  rig.sound->playMusic("general");
  rig.sound->setRainAmbienceActive(true);
  rig.sound->playClick();
  rig.sound->playFishingReel(1);
  // Switching music off and on would normally start the current track. While loads are held it
  // must not create an element either.
  rig.sound->toggleMusic();
  rig.sound->toggleMusic();
  rig.audio.gesture();
  rig.settle();
  EXPECT_TRUE(rig.audio.elements().empty());
  EXPECT_EQ(rig.sound->getCurrentTrack(), "general");

  rig.sound->releaseFileLoads();
  rig.settle();
  EXPECT_FALSE(rig.only(kGeneral).paused);
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).volume, 0.1);
  // Only the track that is current at the release is fetched. The castle request was replaced
  // during the hold, so it has no element at all.
  EXPECT_TRUE(rig.of("castle-soundtrack").empty());
  EXPECT_FALSE(rig.only(kRain).paused);
  EXPECT_TRUE(rig.of("click-sound").empty());  // skipped, not played late
  rig.sound->releaseFileLoads();  // once only
  rig.settle();
  EXPECT_EQ(rig.only(kGeneral).loads, 1);
  EXPECT_EQ(rig.only(kGeneral).plays, 1);
  rig.sound->playClick();
  EXPECT_NE(rig.playing("click-sound"), 0);
}

// What the release starts follows the settings and the track of that moment.
TEST(SoundManager, ReleasedFileLoadsStartOnlyWhatIsStillWanted) {
  struct Case {
    const char* name;
    std::function<void(SoundManager&)> meanwhile;
    // The number of elements after the release. In the last case the 1 is the music: rain was
    // asked for, but with effects off it gets no element.
    int elements;
  } cases[] = {
      {"silence chosen", [](SoundManager& s) { s.playMusic("none"); }, 0},
      {"music off", [](SoundManager& s) { s.toggleMusic(); }, 0},
      {"music at 0", [](SoundManager& s) { s.setMusicVolume(0); }, 0},
      {"effects off with rain", [](SoundManager& s) { s.setRainAmbienceActive(true), s.toggleSFX(); }, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundRig rig;
    rig.sound->holdFileLoads();
    rig.sound->playMusic("general");
    // Runs between the hold and the release, after "general" was asked for, so each case undoes or
    // adds to a request that is already waiting.
    c.meanwhile(*rig.sound);
    rig.sound->releaseFileLoads();
    rig.settle();
    EXPECT_EQ(rig.audio.elements().size(), static_cast<size_t>(c.elements));
    EXPECT_TRUE(rig.of("rain-sound").empty());
  }
}

TEST(SoundManager, MutedMeansNoAudioWork) {
  struct Case {
    const char* name;
    const char* stored;
  } cases[] = {
      {"music off", R"({"musicEnabled":false})"},
      {"music at 0", R"({"musicVolume":0})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundRig rig;
    // Stored before make(), since the manager built by the rig's constructor has already started
    // with empty storage and would not see this.
    rig.storage.setItem(StorageArea::Local, SoundManager::kSettingsKey, c.stored);
    rig.make();
    rig.sound->playMusic("general");
    rig.settle();
    // Muted music is not loaded and then kept quiet: nothing is fetched, played or timed, which
    // saves the download too.
    EXPECT_EQ(rig.audio.totalLoads(), 0);
    EXPECT_EQ(rig.audio.totalPlays(), 0);
    EXPECT_EQ(rig.timers.pendingTimers(), 0u);
  }
  SoundRig rig;
  rig.storage.setItem(StorageArea::Local, SoundManager::kSettingsKey, R"({"sfxVolume":0})");
  rig.make();
  rig.sound->playClick();
  rig.sound->setRainAmbienceActive(true);
  EXPECT_TRUE(rig.audio.elements().empty());
}

TEST(SoundManager, VolumeChangeDuringAFadeJumpsToTheNewVolume) {
  SoundRig rig;
  rig.sound->playMusic("general");
  rig.audio.flush();
  // One step into the fade towards the default 0.1. If that fade survived the volume change, its
  // next steps would pull the volume away from 0.7, and its timer would still be pending.
  rig.timers.advance(50);
  rig.sound->setMusicVolume(0.7);
  rig.timers.advance(1000);
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).volume, 0.7);
  EXPECT_EQ(rig.timers.pendingTimers(), 0u);

  rig.sound->setMusicVolume(0);  // silence stops the work
  EXPECT_TRUE(rig.only(kGeneral).paused);
  // Raising the volume from 0 has to resume the current track by itself, since no new playMusic()
  // call follows.
  rig.sound->setMusicVolume(0.4);
  rig.settle();
  EXPECT_FALSE(rig.only(kGeneral).paused);
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).volume, 0.4);
}

TEST(SoundManager, SettingsAreStoredAndBadFieldsKeepTheirValue) {
  SoundRig rig;
  // Out of range, so it is clamped to 1 and stored. The string on the next line is no number, so
  // the effect volume keeps its default of 0.3.
  rig.sound->setMusicVolume(5);
  rig.sound->setSFXVolume(Json("loud"));
  rig.sound->toggleSFX();
  // Both sides are compared as parsed values, so the order of the keys and the way numbers are
  // written don't matter.
  auto stored = Json::parse(*rig.storage.getItem(StorageArea::Local, SoundManager::kSettingsKey).value);
  EXPECT_EQ(stored, Json::parse(R"({"musicEnabled":true,"sfxEnabled":false,"musicVolume":1.0,"sfxVolume":0.3})"));

  struct Case {
    const char* stored;
    // Empty braces stand for the defaults. Fields are judged one by one: with -3, 0.5 and false
    // stored, the music volume clamps to 0, the other two are taken, and the absent sfxEnabled
    // stays true.
    SoundSettings expected;
  } cases[] = {
      {"not json", {}},
      {R"([1,2])", {}},
      {R"({"musicEnabled":"no","sfxEnabled":0,"musicVolume":"0.5","sfxVolume":null})", {}},
      {R"({"musicVolume":-3,"sfxVolume":0.5,"musicEnabled":false})", {false, true, 0, 0.5}},
      {R"({"a":[[[[[[[[[[[[]]]]]]]]]]]]})", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.stored);
    SoundRig r;
    r.storage.setItem(StorageArea::Local, SoundManager::kSettingsKey, c.stored);
    r.make();
    SoundSettings s = r.sound->getSettingsSnapshot();
    EXPECT_EQ(s.musicEnabled, c.expected.musicEnabled);
    EXPECT_EQ(s.sfxEnabled, c.expected.sfxEnabled);
    EXPECT_DOUBLE_EQ(s.musicVolume, c.expected.musicVolume);
    EXPECT_DOUBLE_EQ(s.sfxVolume, c.expected.sfxVolume);
  }
}

TEST(SoundManager, ApplySettingsTogglesOnlyOnRealBooleans) {
  SoundRig rig;
  rig.sound->playMusic("general");
  rig.settle();
  // The string "false" must neither switch the music off nor count as a boolean, yet the valid
  // fields beside it still apply.
  rig.sound->applySettings(Json::parse(R"({"musicEnabled":"false","musicVolume":0.5,"sfxEnabled":false})"));
  EXPECT_TRUE(rig.sound->isMusicEnabled());
  EXPECT_FALSE(rig.sound->isSFXEnabled());
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).volume, 0.5);
  rig.sound->applySettings(Json::parse(R"({"musicEnabled":false})"));
  EXPECT_TRUE(rig.only(kGeneral).paused);
}

TEST(SoundManager, EffectsReuseAPoolOfSix) {
  SoundRig rig;
  // Eight clicks over six voices: clicks 1 to 6 take voices 0 to 5, and clicks 7 and 8 come round
  // to voices 0 and 1. The next free turn is therefore voice 2.
  for (int i = 0; i < 8; ++i) rig.sound->playClick();
  rig.audio.flush();
  auto voices = rig.audio.withSource(kClick);
  ASSERT_EQ(voices.size(), 6u);
  EXPECT_EQ(rig.audio.playingCount(kClick), 6);
  EXPECT_EQ(rig.audio.el(voices[0]).plays, 2);  // all busy: the next index is reused
  EXPECT_DOUBLE_EQ(rig.audio.el(voices[0]).volume, 0.3);

  // Purchase and pop use the click file and share its pool, so they land on voices 2 and 3. Each
  // play must set its own rate and volume, as the voice still carries those of an earlier click.
  rig.sound->playPurchase();
  rig.sound->playPop();
  rig.audio.flush();
  EXPECT_DOUBLE_EQ(rig.audio.el(voices[2]).rate, 0.8);
  double popRate = rig.audio.el(voices[3]).rate;
  EXPECT_GE(popRate, 1.5);
  EXPECT_LT(popRate, 2.0);
  // A factor of 0.8 times the default effect volume 0.3.
  EXPECT_NEAR(rig.audio.el(voices[3]).volume, 0.24, 1e-9);

  rig.sound->setSFXVolume(0.5);
  // The voice keeps its own factor through a volume change: 0.8 x 0.5 = 0.4, not a plain 0.5.
  EXPECT_NEAR(rig.audio.el(voices[3]).volume, 0.4, 1e-9);
  rig.sound->toggleSFX();
  EXPECT_EQ(rig.audio.playingCount(kClick), 0);
}

TEST(SoundManager, RainFollowsTheEffectsSwitch) {
  SoundRig rig;
  rig.sound->setRainAmbienceActive(true);
  rig.audio.flush();
  FakeAudio::Element& rain = rig.only(kRain);
  EXPECT_FALSE(rain.paused);
  EXPECT_TRUE(rain.loop);
  // Rain is mixed well below the effects: 0.18 x 0.3 = 0.054.
  EXPECT_NEAR(rain.volume, 0.18 * 0.3, 1e-9);
  rig.sound->toggleSFX();
  EXPECT_TRUE(rain.paused);
  rig.sound->toggleSFX();
  EXPECT_FALSE(rain.paused);
  // Rain is dropped while effects are on, so the off and on that follow must not bring it back.
  // The switch resumes only ambience that is still wanted.
  rig.sound->setRainAmbienceActive(false);
  rig.sound->toggleSFX();
  rig.sound->toggleSFX();
  EXPECT_TRUE(rain.paused);
}

TEST(SoundManager, EffectsPlayTheirFileAtTheirVolumeAndRate) {
  struct Case {
    const char* name;
    std::function<void(SoundManager&)> play;
    const char* file;
    // Multiplied by the effect volume, 0.3 by default: "hurt" should sound at 0.36 x 0.3 = 0.108.
    double factor;
    double rateLo, rateHi;  // rateLo == rateHi: exact
  } cases[] = {
      {"woosh", [](SoundManager& s) { s.playWoosh(); }, "woosh-effect", 0.1, 1, 1},
      {"hurt", [](SoundManager& s) { s.playHurt(); }, "hurt", 0.36, 1, 1},
      {"splash", [](SoundManager& s) { s.playWaterSplash(); }, "water-noises", 0.1, 1, 1},
      {"mine echo", [](SoundManager& s) { s.playMineEcho(); }, "new-wood-hit", 0.12, 0.65, 0.65},
      {"nest chop", [](SoundManager& s) { s.playNestTreeChop(); }, "new-wood-hit", 0.28, 0.94, 1.06},
      {"countdown", [](SoundManager& s) { s.playQwiboutCountdown(); }, "countdown", 0.38, 1, 1},
      {"bonk", [](SoundManager& s) { s.playQwiboutBonk(1); }, "bonk", 0.42, 0.94, 1.06},
      {"explosion", [](SoundManager& s) { s.playQwiboutExplosion(1); }, "explosion", 0.52, 0.98, 1.03},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SoundRig rig;
    c.play(*rig.sound);
    rig.audio.flush();
    // A result other than 0 also shows that the call started exactly one voice of the file.
    Audio::ElementId id = rig.playing(c.file);
    ASSERT_NE(id, 0);
    const FakeAudio::Element& e = rig.audio.el(id);
    EXPECT_NEAR(e.volume, c.factor * 0.3, 1e-9);
    if (c.rateLo == c.rateHi) {
      EXPECT_DOUBLE_EQ(e.rate, c.rateLo);
    } else {
      EXPECT_GE(e.rate, c.rateLo);
      EXPECT_LE(e.rate, c.rateHi);
    }
  }
}

TEST(SoundManager, NestChopHasItsOwnElementAndPunchesPickOneOfThree) {
  SoundRig rig;
  rig.sound->playTwigClick();
  rig.sound->playNestTreeChop();
  rig.sound->playNestTreeChop();
  EXPECT_EQ(rig.of("new-wood-hit").size(), 7u);  // the twig pool of six, and the chop's one
  // One twig voice and the chop's element. The second chop restarts that element instead of adding
  // a voice, so two chops count as one.
  EXPECT_EQ(rig.audio.playingCount(SoundManager::soundPath("new-wood-hit")), 2);

  std::set<std::string> punches;
  // Thirty picks make it very unlikely that one of the three files is missed. The set folds the
  // several voices of one file into a single entry.
  for (int i = 0; i < 30; ++i) rig.sound->playPunch();
  for (const auto& [id, e] : rig.audio.elements())
    if (e.src.find("punch") != std::string::npos) punches.insert(e.src);
  EXPECT_EQ(punches, (std::set<std::string>{SoundManager::soundPath("punch1"), SoundManager::soundPath("punch2"),
                                            SoundManager::soundPath("punch3")}));
}

TEST(SoundManager, EffectsOffOrSilentCreateNoElementAndSetNoTimer) {
  for (const char* stored : {R"({"sfxEnabled":false})", R"({"sfxVolume":0})"}) {
    SCOPED_TRACE(stored);
    SoundRig rig;
    rig.storage.setItem(StorageArea::Local, SoundManager::kSettingsKey, stored);
    rig.make();
    SoundManager& s = *rig.sound;
    s.playNestTreeChop();
    s.playMineEcho();
    s.playMineOreBreak(true);
    s.playWoosh();
    s.playPunch();
    s.playHurt();
    s.playWaterSplash();
    s.playFishingReel(2);
    s.playQwiboutCountdown();
    s.playQwiboutCrowd();
    s.playQwiboutBonk(1);
    s.playQwiboutExplosion(1);
    // The stop and fade calls must cope with sounds that never started: they may not create an
    // element just to silence it, nor leave a timer behind.
    s.fadeOutQwiboutCrowd();
    s.stopQwiboutCrowd();
    s.stopQwiboutCountdown();
    s.stopQwiboutAllAudio();
    rig.audio.flush();
    EXPECT_TRUE(rig.audio.elements().empty());
    EXPECT_EQ(rig.timers.pendingTimers(), 0u);
  }
}

TEST(SoundManager, MineSoundsAreSkippedWhileThePageIsHidden) {
  SoundRig rig;
  rig.media.setHidden(true);
  rig.sound->playMineEcho();
  // Being important lets a break through the spacing, but not through a hidden page.
  rig.sound->playMineOreBreak(true);
  EXPECT_EQ(rig.audio.totalPlays(), 0);
  rig.media.setHidden(false);
  rig.sound->playMineOreBreak(true);
  EXPECT_EQ(rig.audio.totalPlays(), 1);
}

// Cents of an ore voice's rate and the table entry they come from (jitter is under 10 cents).
int orePitchIndex(double rate) {
  // 1200 cents make an octave, so a rate of 1 gives 0 and a rate of 2 gives 1200. The first entry
  // within 10 cents wins, which is unambiguous only while the entries lie more than 20 cents
  // apart. With no match the result is -1.
  double cents = 1200 * std::log2(rate);
  for (int i = 0; i < 5; ++i)
    if (std::abs(cents - SoundManager::MINE_ORE_BREAK_PITCH_CENTS[i]) <= 10) return i;
  return -1;
}

TEST(SoundManager, OreBreaksAreSpacedAndAnImportantOneAlwaysPlays) {
  SoundRig rig;
  // The calls come at 0, 5 and so on up to 45 ms, all inside the shortest spacing of 100 ms, so
  // only the first one plays.
  for (int i = 0; i < 10; ++i) {
    rig.sound->playMineOreBreak();
    rig.timers.advance(5);
  }
  EXPECT_EQ(rig.audio.totalPlays(), 1);
  rig.sound->playMineOreBreak(true);
  EXPECT_EQ(rig.audio.totalPlays(), 2);
  EXPECT_EQ(rig.of("mine-ore-break").size(), 2u);

  // 100..150 ms after the last break: the spacing is drawn anew each time, so both outcomes occur.
  int played = 0, skipped = 0;
  for (int i = 0; i < 40; ++i) {
    // 200 ms is longer than any spacing, so the next break surely plays and sets the reference
    // time. The one 125 ms after it falls in the middle of the range and depends on the draw.
    rig.timers.advance(200);
    rig.sound->playMineOreBreak();
    rig.timers.advance(125);
    int before = rig.audio.totalPlays();
    rig.sound->playMineOreBreak();
    (rig.audio.totalPlays() > before ? played : skipped)++;
  }
  EXPECT_GT(played, 0);
  EXPECT_GT(skipped, 0);

  rig.timers.advance(1000);
  rig.sound->playMineOreBreak();
  rig.timers.advance(99);
  int before = rig.audio.totalPlays();
  rig.sound->playMineOreBreak();
  EXPECT_EQ(rig.audio.totalPlays(), before);
  // A skipped break must not restart the clock: 99 + 52 = 151 ms counts from the last break that
  // played. Measured from the skipped one it would be only 52 ms, and this break would be dropped.
  rig.timers.advance(52);  // 151 ms: past any spacing
  rig.sound->playMineOreBreak();
  EXPECT_EQ(rig.audio.totalPlays(), before + 1);
}

TEST(SoundManager, OreBreakPitchWalksTheTableAndQuickBreaksAreQuieter) {
  SoundRig rig;
  int last = -1;
  std::set<int> seen;
  for (int i = 0; i < 60; ++i) {
    rig.timers.advance(i % 2 ? 100 : 200);  // breaks 200 ms (rapid) and 300 ms apart
    rig.sound->playMineOreBreak();
    rig.timers.advance(100);  // the other voice's fade runs out
    Audio::ElementId id = rig.playing("mine-ore-break");
    ASSERT_NE(id, 0) << i;
    const FakeAudio::Element& e = rig.audio.el(id);
    int index = orePitchIndex(e.rate);
    ASSERT_GE(index, 0) << e.rate;
    // The same table entry may not come twice in a row. The starting value of -1 matches no entry,
    // so the first break is free.
    EXPECT_NE(index, last) << i;
    last = index;
    seen.insert(index);
    double factor = e.volume / 0.3;
    bool rapid = i % 2 == 1;
    // The volume varies between 0.85 and 1 times the base 0.6, and a rapid break is cut to three
    // quarters. That gives 0.51 to 0.6 for a normal break and 0.3825 to 0.45 for a rapid one, so
    // the two ranges don't overlap.
    double lo = 0.6 * 0.85 * (rapid ? 0.75 : 1), hi = 0.6 * (rapid ? 0.75 : 1);
    EXPECT_GE(factor, lo - 1e-9) << i;
    EXPECT_LT(factor, hi) << i;
  }
  EXPECT_EQ(seen.size(), 5u);
}

TEST(SoundManager, AnOreBreakFadesTheOtherVoiceAndKeepsItsVariationOnVolumeChanges) {
  SoundRig rig;
  rig.sound->playMineOreBreak();
  Audio::ElementId first = rig.playing("mine-ore-break");
  ASSERT_NE(first, 0);
  const double firstVolume = rig.audio.el(first).volume;
  // Past any spacing, so the second break is sure to play. It takes the other element and starts
  // the fade of the first.
  rig.timers.advance(300);
  rig.sound->playMineOreBreak();
  Audio::ElementId second = 0;
  for (Audio::ElementId id : rig.of("mine-ore-break"))
    if (id != first) second = id;
  ASSERT_FALSE(rig.audio.el(second).paused);
  const double secondVolume = rig.audio.el(second).volume;

  rig.timers.advance(50);  // two steps of 50 ms
  EXPECT_NEAR(rig.audio.el(first).volume, firstVolume / 2, 1e-9);
  rig.timers.advance(50);
  EXPECT_DOUBLE_EQ(rig.audio.el(first).volume, 0);
  EXPECT_TRUE(rig.audio.el(first).paused);
  EXPECT_DOUBLE_EQ(rig.audio.el(second).volume, secondVolume);

  // From 0.3 to 0.6, so both volumes should double. This holds only if each voice remembers its
  // own random factor, and the faded one is worked out from that factor and not from its current
  // 0.
  rig.sound->setSFXVolume(0.6);
  EXPECT_NEAR(rig.audio.el(second).volume, 2 * secondVolume, 1e-9);
  EXPECT_NEAR(rig.audio.el(first).volume, 2 * firstVolume, 1e-9);  // ready for its next play
}

TEST(SoundManager, BonksKeepTheirIntervalUnlessMuchLouder) {
  struct Case {
    // From 80 ms on, a bonk plays whatever its scale. Before that, its scale must exceed 1.08
    // times the last one, after both are clamped to 0.45 to 1.25: after a 1, 1.08 itself is
    // refused and 1.1 passes.
    double firstScale, gapMs, secondScale;
    bool plays;
  } cases[] = {
      {1, 50, 1, false},    {1, 50, 1.08, false}, {1, 50, 1.1, true},
      {1, 80, 1, true},     {1, 79, 0.5, false},  {5, 10, 5, false},  // both clamp to 1.25
      {0.1, 10, 0.5, true},                                           // 0.1 clamps to 0.45, and 0.5 > 1.08 x 0.45
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstScale << " then " << c.secondScale << " after " << c.gapMs);
    SoundRig rig;
    rig.sound->playQwiboutBonk(c.firstScale);
    rig.timers.advance(c.gapMs);
    rig.sound->playQwiboutBonk(c.secondScale);
    EXPECT_EQ(rig.audio.totalPlays(), c.plays ? 2 : 1);
  }

  SoundRig rig;
  for (double scale : {5.0, 0.1}) {
    // Longer than the interval, so both bonks play and the clamped scales can be read from the
    // first two voices: 5 becomes 1.25 and 0.1 becomes 0.45.
    rig.timers.advance(100);
    rig.sound->playQwiboutBonk(scale);
  }
  auto bonks = rig.of("bonk");
  ASSERT_EQ(bonks.size(), 4u);
  EXPECT_NEAR(rig.audio.el(bonks[0]).volume, 0.42 * 1.25 * 0.3, 1e-9);
  EXPECT_NEAR(rig.audio.el(bonks[1]).volume, 0.42 * 0.45 * 0.3, 1e-9);
  // Bonks three to five of this rig. They take voices 2 and 3 and then voice 0 again.
  for (int i = 0; i < 3; ++i) {
    rig.timers.advance(100);
    rig.sound->playQwiboutBonk(1);
  }
  EXPECT_EQ(rig.audio.el(bonks[0]).plays, 2);  // all four busy: the first again
  EXPECT_EQ(rig.audio.el(bonks[3]).plays, 1);
}

TEST(SoundManager, ARefusedArenaPlayFallsBackToAPooledClone) {
  struct Case {
    const char* file;
    std::function<void(SoundManager&)> play;
    // How many elements the effect creates for itself. Clones are listed after them, so index
    // `own` is the first clone.
    size_t own;
  } cases[] = {
      {"bonk", [](SoundManager& s) { s.playQwiboutBonk(1); }, 4},
      {"explosion", [](SoundManager& s) { s.playQwiboutExplosion(1); }, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    SoundRig rig(false);
    c.play(*rig.sound);
    EXPECT_EQ(rig.of(c.file).size(), c.own);
    // A refusal arrives only when the play settles, so the fallback can't exist before this flush.
    // The clone must take over the volume already worked out for the refused play.
    rig.audio.flush();  // refused: a clone of the reusable pool tries
    auto all = rig.of(c.file);
    ASSERT_EQ(all.size(), c.own + SoundManager::REUSABLE_SFX_POOL_SIZE);
    EXPECT_EQ(rig.audio.el(all[c.own]).plays, 1);
    EXPECT_NEAR(rig.audio.el(all[c.own]).volume, rig.audio.el(all[0]).volume, 1e-12);
    rig.audio.flush();  // the clone's own refusal is the end of it
    // One play of the effect's own element and one of the clone. A clone that fell back again
    // would keep adding plays for as long as autoplay is refused.
    EXPECT_EQ(rig.audio.totalPlays(), 2);
  }
}

TEST(SoundManager, TheReelPlaysForTheAskedTimeAndANewCallRearmsItsStop) {
  SoundRig rig;
  rig.sound->playFishingReel(1.5);
  FakeAudio::Element& reel = rig.only(SoundManager::soundPath("fishing-reel"));
  EXPECT_GE(reel.currentTime, 0);
  EXPECT_LE(reel.currentTime, 0.5);  // the clip is 2 s: at least 1.5 s are left
  EXPECT_NEAR(reel.volume, 0.1 * 0.3, 1e-9);
  rig.timers.advance(1499);
  EXPECT_FALSE(reel.paused);
  rig.timers.advance(1);
  EXPECT_TRUE(reel.paused);

  rig.sound->playFishingReel(1);
  // 200 ms before the stop of the first call is due. If that stop were not cancelled, it would cut
  // the second reel off, and the check at 2999 ms would fail.
  rig.timers.advance(800);
  rig.sound->playFishingReel(3);  // longer than the clip: from the start
  EXPECT_DOUBLE_EQ(reel.currentTime, 0);
  rig.timers.advance(2999);
  EXPECT_FALSE(reel.paused);
  rig.timers.advance(1);
  EXPECT_TRUE(reel.paused);
  EXPECT_EQ(rig.timers.pendingTimers(), 0u);

  rig.sound->playFishingReel(1);
  rig.sound->setSFXVolume(0.6);
  EXPECT_NEAR(reel.volume, 0.1 * 0.6, 1e-9);
  // Switching effects off must also drop the pending stop, not just pause the element.
  rig.sound->toggleSFX();
  EXPECT_TRUE(reel.paused);
  EXPECT_EQ(rig.timers.pendingTimers(), 0u);
}

TEST(SoundManager, TheCrowdFadesInAndOutAndFollowsTheVolume) {
  SoundRig rig;
  rig.sound->playQwiboutCrowd();
  FakeAudio::Element& crowd = rig.only(SoundManager::soundPath("crowd"));
  EXPECT_TRUE(crowd.loop);
  EXPECT_FALSE(crowd.paused);
  EXPECT_DOUBLE_EQ(crowd.volume, 0);
  rig.timers.advance(50);  // 550 ms: 11 steps
  // The target is 0.26 x 0.3 = 0.078, so the first of the eleven steps gives about 0.0071.
  EXPECT_NEAR(crowd.volume, 0.26 * 0.3 / 11, 1e-9);
  rig.sound->setSFXVolume(0.6);  // no jump: the fade follows from its next step
  EXPECT_NEAR(crowd.volume, 0.26 * 0.3 / 11, 1e-9);
  rig.timers.advance(50);
  // Steps are worked out from the present target, not added to the last volume: step two of eleven
  // towards 0.156 is about 0.028.
  EXPECT_NEAR(crowd.volume, 0.26 * 0.6 * 2 / 11, 1e-9);
  rig.timers.advance(450);
  EXPECT_NEAR(crowd.volume, 0.26 * 0.6, 1e-9);
  rig.sound->setSFXVolume(0.3);  // and so does the running crowd
  EXPECT_NEAR(crowd.volume, 0.26 * 0.3, 1e-9);

  crowd.currentTime = 4;
  rig.sound->fadeOutQwiboutCrowd();
  // The fade out lasts 900 ms: still audible at 850, then paused and rewound on the last step.
  rig.timers.advance(850);
  EXPECT_FALSE(crowd.paused);
  EXPECT_GT(crowd.volume, 0);
  rig.timers.advance(50);
  EXPECT_TRUE(crowd.paused);
  EXPECT_DOUBLE_EQ(crowd.currentTime, 0);

  rig.sound->playQwiboutCrowd();
  rig.timers.advance(600);
  crowd.currentTime = 4;
  // With false there is no fade: the crowd stops and rewinds at once, and no timer is left.
  rig.sound->stopQwiboutCrowd(false);
  EXPECT_TRUE(crowd.paused);
  EXPECT_DOUBLE_EQ(crowd.currentTime, 0);
  EXPECT_EQ(rig.timers.pendingTimers(), 0u);
}

TEST(SoundManager, CountdownRestartsAndStopAllSilencesTheArena) {
  SoundRig rig;
  rig.sound->playQwiboutCountdown();
  FakeAudio::Element& countdown = rig.only(SoundManager::soundPath("countdown"));
  // Moves the position by hand, so that the second call has to show it rewinds the same element
  // instead of adding another.
  countdown.currentTime = 1.2;
  rig.sound->playQwiboutCountdown();
  EXPECT_DOUBLE_EQ(countdown.currentTime, 0);
  EXPECT_EQ(countdown.plays, 2);
  rig.sound->stopQwiboutCountdown();
  EXPECT_TRUE(countdown.paused);

  rig.sound->playQwiboutCountdown();
  rig.sound->playQwiboutCrowd();
  rig.sound->playQwiboutBonk(1);
  rig.sound->playQwiboutExplosion(1);
  rig.audio.flush();
  rig.sound->stopQwiboutAllAudio();
  for (const char* file : {"countdown", "crowd", "bonk", "explosion"}) EXPECT_EQ(rig.playing(file), 0) << file;
  EXPECT_EQ(rig.timers.pendingTimers(), 0u);  // the crowd's fade-in is gone too
  // Only 10 ms after the last bonk and at the same scale, so the 80 ms interval would refuse this
  // one if stopping the arena had not cleared the timing.
  rig.timers.advance(10);
  rig.sound->playQwiboutBonk(1);  // the bonk timing starts over
  EXPECT_NE(rig.playing("bonk"), 0);
}

TEST(SoundManager, AuxFadesRescaleByTheEffectVolumeAndANewFadeCancelsTheOld) {
  SoundRig rig;
  // This element is made and started by the test, since the fade also serves audio that doesn't
  // come from the manager's own effects.
  Audio::ElementId el = rig.audio.createElement("x", true);
  FakeAudio::Element& e = rig.audio.el(el);
  e.paused = false;
  e.volume = 0.6;
  int done = 0;
  rig.sound->fadeAuxAudioTo(el, 0, 200, [&] { done++; });  // four steps
  rig.timers.advance(50);
  EXPECT_NEAR(e.volume, 0.45, 1e-9);
  rig.sound->setSFXVolume(0.15);  // half the effect volume at the start
  rig.timers.advance(50);
  // Without the change, step two of the fade from 0.6 would be at 0.3. The effect volume has gone
  // from 0.3 to 0.15, so that value is halved.
  EXPECT_NEAR(e.volume, 0.15, 1e-9);
  rig.timers.advance(100);
  EXPECT_DOUBLE_EQ(e.volume, 0);
  EXPECT_TRUE(e.paused);
  EXPECT_EQ(done, 1);
  rig.timers.advance(500);
  EXPECT_EQ(done, 1);

  e.paused = false;
  e.volume = 0.5;
  int firstDone = 0, secondDone = 0;
  rig.sound->fadeAuxAudioTo(el, 0, 500, [&] { firstDone++; });
  rig.timers.advance(100);
  // Replaces the first fade 100 ms in. The callback of a cancelled fade never runs, so callers
  // can't count on it for cleanup. The effect volume does not change during this fade, so the
  // target of 1 is reached unscaled.
  rig.sound->fadeAuxAudioTo(el, 1, 100, [&] { secondDone++; });
  rig.timers.advance(1000);
  EXPECT_DOUBLE_EQ(e.volume, 1);
  EXPECT_FALSE(e.paused);
  EXPECT_EQ(firstDone, 0);
  EXPECT_EQ(secondDone, 1);

  // When start and target are this close, the fade finishes inside the call despite its 1000 ms:
  // the callback has run and no timer is set. As with a full fade, ending at 0 pauses the element
  // and ending above 0 leaves it playing.
  struct Case {
    double from, target, ms;
    double volume;
    bool paused;
  } cases[] = {
      {0.5, 0.5005, 1000, 0.5005, false},  // a tiny difference: at once
      {0.0004, 0, 1000, 0, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.from);
    e.paused = false;
    e.volume = c.from;
    int ran = 0;
    rig.sound->fadeAuxAudioTo(el, c.target, c.ms, [&] { ran++; });
    EXPECT_DOUBLE_EQ(e.volume, c.volume);
    EXPECT_EQ(e.paused, c.paused);
    EXPECT_EQ(ran, 1);
    EXPECT_EQ(rig.timers.pendingTimers(), 0u);
  }
}

TEST(SoundManager, NoAudioAtAllIsHarmless) {
  FakeTimers timers;
  Random random;
  // Audio, storage and media are all null here, so the calls below must do without any of them.
  // The wanted track is still recorded.
  SoundManager sound(nullptr, timers, nullptr, nullptr, random);
  sound.playMusic("general");
  sound.playClick();
  sound.setRainAmbienceActive(true);
  sound.toggleMusic();
  EXPECT_EQ(sound.getCurrentTrack(), "general");
}

}  // namespace
}  // namespace qwib
