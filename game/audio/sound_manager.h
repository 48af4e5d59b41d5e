#pragma once
// All sound of the game: the map's looping music with its fades, effects from small
// pools of reused elements, the rain and swamp ambience loops, and the four settings
// kept in "qwib_sound_settings", and the arena's countdown, crowd, bonks and explosions.
// Muted means no audio work at all: a track or effect that is off (or at volume 0) is
// neither loaded nor played.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/audio/sound_settings.h"
#include "game/base/json.h"
#include "game/browser/audio.h"
#include "game/browser/timers.h"

namespace qwib {

class Storage;
class Media;
class Random;

class SoundManager {
 public:
  static constexpr std::string_view kSettingsKey = "qwib_sound_settings";
  static constexpr int REUSABLE_SFX_POOL_SIZE = 6;
  static constexpr double RAIN_AMBIENCE_VOLUME_FACTOR = 0.18;
  static constexpr double SWAMP_AMBIENCE_VOLUME_FACTOR = 0.16;
  static constexpr double QWIBOUT_COUNTDOWN_VOLUME_FACTOR = 0.38;
  static constexpr double QWIBOUT_CROWD_VOLUME_FACTOR = 0.26;
  static constexpr double QWIBOUT_BONK_VOLUME_FACTOR = 0.42;
  static constexpr double QWIBOUT_EXPLOSION_VOLUME_FACTOR = 0.52;
  static constexpr int QWIBOUT_BONK_POOL_SIZE = 4;
  static constexpr int QWIBOUT_EXPLOSION_POOL_SIZE = 3;
  static constexpr double QWIBOUT_BONK_MIN_INTERVAL_MS = 80;
  static constexpr double QWIBOUT_CROWD_FADE_IN_MS = 550;
  static constexpr double MINE_ORE_BREAK_VOLUME_FACTOR = 0.6;
  static constexpr double MINE_ORE_BREAK_MIN_INTERVAL_MS = 100;
  static constexpr double MINE_ORE_BREAK_INTERVAL_JITTER_MS = 50;
  static constexpr double MINE_ORE_BREAK_RAPID_WINDOW_MS = 250;
  static constexpr double MINE_ORE_BREAK_PITCH_CENTS[] = {-130, -65, 0, 65, 130};
  static constexpr int MINE_ORE_BREAK_VOICES = 2;
  static constexpr double kFadeStepMs = 50;
  static constexpr double kFadeStep = 0.05;

  // `audio` null: a page without audio; every call is then a no-op.
  SoundManager(Audio* audio, Timers& timers, Storage* storage, Media* media, Random& random);
  ~SoundManager();
  SoundManager(const SoundManager&) = delete;
  SoundManager& operator=(const SoundManager&) = delete;

  // The page's address of a sound file ("click-sound" -> "assets/sounds/click-sound.mp3").
  static std::string soundPath(std::string_view file);
  // The file a music key plays; empty for "none" and unknown keys.
  static std::string_view trackFile(std::string_view key);

  void playClick();
  void playPop();
  void playPurchase();
  void playTwigClick();
  // The evolution's fanfare, from its one element; with `skipIntro` from 30 % of its length.
  void playEvolution(bool skipIntro = false);
  void playNestTreeChop();
  void playMineEcho();  // not while the page is hidden
  // Rate-limited and pitch-varied; `important` skips the spacing rule.
  void playMineOreBreak(bool important = false);
  void playWoosh();
  void playPunch();
  void playHurt();
  void playWaterSplash();
  // Plays `seconds` of the reel from a random point, then pauses; a new call re-arms the stop.
  void playFishingReel(double seconds);

  void playQwiboutCountdown();
  void stopQwiboutCountdown();
  void playQwiboutCrowd();
  void stopQwiboutCrowd(bool fade = true, double ms = 550);
  void fadeOutQwiboutCrowd(double ms = 900);
  void playQwiboutBonk(double scale);
  void playQwiboutExplosion(double scale);
  void stopQwiboutAllAudio();

  // Fades an effect element to `target` in 50 ms steps, following effect volume changes on the
  // way; at 0 it pauses, then `done` runs. A new fade on the element cancels the old one.
  void fadeAuxAudioTo(Audio::ElementId element, double target, double ms, std::function<void()> done = nullptr);

  void playMusic(std::string_view key);
  void stopAllMusic();
  const std::string& getCurrentTrack() const { return currentTrack_; }
  void setRainAmbienceActive(bool on);
  void setSwampAmbienceActive(bool on);

  SoundSettings getSettingsSnapshot() const { return settings_; }
  // Volumes first, then music and effects toggled where the record's booleans differ.
  void applySettings(const Json& record);
  bool toggleMusic();
  bool toggleSFX();
  bool isMusicEnabled() const { return settings_.musicEnabled; }
  bool isSFXEnabled() const { return settings_.sfxEnabled; }
  // Clamped to 0..1; a non-number is ignored.
  void setMusicVolume(const Json& volume);
  void setSFXVolume(const Json& volume);
  double getMusicVolume() const { return settings_.musicVolume; }
  double getSFXVolume() const { return settings_.sfxVolume; }

  // Until the release no sound file is fetched (the page's start comes first): music and
  // ambience asked for meanwhile start at the release, effects are skipped.
  void holdFileLoads() { filesHeld_ = true; }
  void releaseFileLoads();

  // A user gesture: what autoplay refused, or the browser paused on its own, starts now.
  void onUserGesture();
  // Told whenever the answer to "is any sound on?" may have changed.
  std::function<void(bool anySound)> onSoundWantedChanged;
  bool anySoundWanted() const { return musicActive() || sfxActive(); }

  // For tests and the debug query: the current track and each loaded track's state.
  Json debugState() const;

 private:
  struct Track {
    Audio::ElementId el = 0;
    bool loaded = false;
    bool loading = false;
    bool playPending = false;  // play() asked, its answer not back
    Timers::TimerId fade = 0;
  };
  struct Pool {
    std::vector<Audio::ElementId> voices;
    size_t next = 0;
  };
  struct Ambience {
    std::string file;
    double factor;
    bool wanted = false;
    Audio::ElementId el = 0;
  };

  bool musicActive() const { return audio_ && settings_.musicEnabled && settings_.musicVolume > 0; }
  bool sfxActive() const { return audio_ && settings_.sfxEnabled && settings_.sfxVolume > 0; }
  void save();
  void soundWantedMayHaveChanged();

  void startTrack(const std::string& key, bool fadeIn);
  void beginTrack(const std::string& key, bool fadeIn);
  void fadeTrack(Track& track, double target);
  void cancelFade(Track& track);
  void stopTrack(Track& track);

  // The pool named `name` of `size` elements of `file`, created on first use; null when the page
  // has no elements. A pool's name is its file unless the effect owns elements of its own.
  Pool* pool(std::string_view name, std::string_view file, int size, bool loop = false);
  // The reusable voice rule: a free voice from the next index on, else the one at the next index.
  Audio::ElementId takeVoice(Pool& pool);
  void startVoice(Audio::ElementId voice, double factor, double rate, double startSeconds, bool absoluteCap,
                  Audio::Done done);
  // `startFraction`: where in the file the voice starts, as a share of its length.
  Audio::ElementId playVoice(std::string_view file, double factor, double rate, bool absoluteCap = false,
                             int poolSize = REUSABLE_SFX_POOL_SIZE, double startFraction = 0,
                             std::string_view poolName = {});
  // An arena pool: a free element, else the first; a refused play falls back to a pooled clone.
  void playArenaVoice(std::string_view name, std::string_view file, int size, double factor, double rate);
  Audio::ElementId soleVoice(std::string_view name) const;
  void stopVoice(Audio::ElementId id);
  void cancelAuxFade(Audio::ElementId id);
  void cancelReelStop();
  bool pageHidden() const;
  void refreshAmbience(Ambience& ambience);
  void stopEffects();

  Audio* audio_;
  Timers& timers_;
  Storage* storage_;
  Media* media_;
  Random& random_;
  SoundSettings settings_;
  std::string currentTrack_ = "none";
  std::map<std::string, Track> tracks_;
  std::map<std::string, Pool> pools_;
  std::map<Audio::ElementId, double> voiceFactor_;  // volume as a factor of sfxVolume
  std::map<Audio::ElementId, Timers::TimerId> auxFades_;
  Timers::TimerId reelStop_ = 0;
  double lastOreBreakMs_ = 0;
  bool anyOreBreak_ = false;
  int lastOrePitch_ = -1;
  double lastBonkMs_ = 0;
  double lastBonkScale_ = 0;
  bool anyBonk_ = false;
  Ambience rain_{"rain-sound", RAIN_AMBIENCE_VOLUME_FACTOR};
  Ambience swamp_{"swamp", SWAMP_AMBIENCE_VOLUME_FACTOR};
  bool awaitingGesture_ = false;
  bool filesHeld_ = false;
  bool lastSoundWanted_ = true;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qwib
