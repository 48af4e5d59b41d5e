// The sound manager over the recording fake: music changes with fades, late and
// failed loads, refused autoplay and the first gesture, mute and volume, effect pools.
#include "game/audio/sound_manager.h"

#include <gtest/gtest.h>

#include "game/base/random.h"
#include "game/browser/fake/fake_audio.h"
#include "game/browser/fake/fake_media.h"
#include "game/browser/fake/fake_storage.h"
#include "game/browser/fake/fake_timers.h"

namespace qwib {
namespace {

const std::string kGeneral = "assets/sounds/general-soundtrack.wav";
const std::string kCastle = "assets/sounds/castle-soundtrack.wav";
const std::string kClick = "assets/sounds/click-sound.wav";
const std::string kRain = "assets/sounds/rain-sound.wav";

struct SoundRig {
  FakeAudio audio;
  FakeTimers timers;
  FakeStorage storage;
  FakeMedia media;
  Random random{7};
  std::unique_ptr<SoundManager> sound;

  explicit SoundRig(bool unlocked = true) {
    audio.autoplayAllowed = unlocked;
    make();
  }
  void make() { sound = std::make_unique<SoundManager>(&audio, timers, &storage, &media, random); }
  // Settles loads and plays, then lets the fades run out.
  void settle(double ms = 2000) {
    audio.flush();
    timers.advance(ms);
    audio.flush();
  }
  FakeAudio::Element& only(const std::string& src) {
    auto ids = audio.withSource(src);
    EXPECT_EQ(ids.size(), 1u) << src;
    return audio.el(ids.at(0));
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
  rig.sound->playMusic("castle");  // before the general track finished loading
  rig.settle();
  EXPECT_TRUE(rig.only(kGeneral).paused);
  EXPECT_EQ(rig.only(kGeneral).plays, 0);
  EXPECT_FALSE(rig.only(kCastle).paused);
}

TEST(SoundManager, FailedLoadLeavesSilenceAndRetriesOnTheNextRequest) {
  SoundRig rig;
  rig.audio.failingLoads.insert(kGeneral);
  rig.sound->playMusic("general");
  rig.settle();
  EXPECT_EQ(rig.only(kGeneral).plays, 0);
  EXPECT_EQ(rig.only(kGeneral).loads, 1);
  EXPECT_EQ(rig.timers.pendingTimers(), 0u);  // no retry loop

  rig.audio.failingLoads.clear();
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
  EXPECT_TRUE(rig.sound->debugState()["awaitingGesture"].get<bool>());

  rig.audio.gesture();
  rig.settle();
  EXPECT_FALSE(rig.only(kGeneral).paused);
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
  EXPECT_FALSE(rig.sound->debugState()["awaitingGesture"].get<bool>());

  rig.audio.gesture();
  rig.settle();
  EXPECT_FALSE(rig.only(kGeneral).paused);
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).volume, 0.1);
  EXPECT_EQ(rig.only(kGeneral).plays, 2);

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
    rig.storage.setItem(StorageArea::Local, SoundManager::kSettingsKey, c.stored);
    rig.make();
    rig.sound->playMusic("general");
    rig.settle();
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
  rig.timers.advance(50);
  rig.sound->setMusicVolume(0.7);
  rig.timers.advance(1000);
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).volume, 0.7);
  EXPECT_EQ(rig.timers.pendingTimers(), 0u);

  rig.sound->setMusicVolume(0);  // silence stops the work
  EXPECT_TRUE(rig.only(kGeneral).paused);
  rig.sound->setMusicVolume(0.4);
  rig.settle();
  EXPECT_FALSE(rig.only(kGeneral).paused);
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).volume, 0.4);
}

TEST(SoundManager, SettingsAreStoredAndBadFieldsKeepTheirValue) {
  SoundRig rig;
  rig.sound->setMusicVolume(5);
  rig.sound->setSFXVolume(Json("loud"));
  rig.sound->toggleSFX();
  auto stored = Json::parse(*rig.storage.getItem(StorageArea::Local, SoundManager::kSettingsKey).value);
  EXPECT_EQ(stored, Json::parse(R"({"musicEnabled":true,"sfxEnabled":false,"musicVolume":1.0,"sfxVolume":0.3})"));

  struct Case {
    const char* stored;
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
  rig.sound->applySettings(Json::parse(R"({"musicEnabled":"false","musicVolume":0.5,"sfxEnabled":false})"));
  EXPECT_TRUE(rig.sound->isMusicEnabled());
  EXPECT_FALSE(rig.sound->isSFXEnabled());
  EXPECT_DOUBLE_EQ(rig.only(kGeneral).volume, 0.5);
  rig.sound->applySettings(Json::parse(R"({"musicEnabled":false})"));
  EXPECT_TRUE(rig.only(kGeneral).paused);
}

TEST(SoundManager, EffectsReuseAPoolOfSix) {
  SoundRig rig;
  for (int i = 0; i < 8; ++i) rig.sound->playClick();
  rig.audio.flush();
  auto voices = rig.audio.withSource(kClick);
  ASSERT_EQ(voices.size(), 6u);
  EXPECT_EQ(rig.audio.playingCount(kClick), 6);
  EXPECT_EQ(rig.audio.el(voices[0]).plays, 2);  // all busy: the next index is reused
  EXPECT_DOUBLE_EQ(rig.audio.el(voices[0]).volume, 0.3);

  rig.sound->playPurchase();
  rig.sound->playPop();
  rig.audio.flush();
  EXPECT_DOUBLE_EQ(rig.audio.el(voices[2]).rate, 0.8);
  double popRate = rig.audio.el(voices[3]).rate;
  EXPECT_GE(popRate, 1.5);
  EXPECT_LT(popRate, 2.0);
  EXPECT_NEAR(rig.audio.el(voices[3]).volume, 0.24, 1e-9);

  rig.sound->setSFXVolume(0.5);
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
  EXPECT_NEAR(rain.volume, 0.18 * 0.3, 1e-9);
  rig.sound->toggleSFX();
  EXPECT_TRUE(rain.paused);
  rig.sound->toggleSFX();
  EXPECT_FALSE(rain.paused);
  rig.sound->setRainAmbienceActive(false);
  rig.sound->toggleSFX();
  rig.sound->toggleSFX();
  EXPECT_TRUE(rain.paused);
}

TEST(SoundManager, NoAudioAtAllIsHarmless) {
  FakeTimers timers;
  Random random;
  SoundManager sound(nullptr, timers, nullptr, nullptr, random);
  sound.playMusic("general");
  sound.playClick();
  sound.setRainAmbienceActive(true);
  sound.toggleMusic();
  EXPECT_EQ(sound.getCurrentTrack(), "general");
}

}  // namespace
}  // namespace qwib
