/*
 * Plays the game's music, sound effects and looping ambience through one audio interface, under
 * volume and on/off settings kept in local storage. Music has one looping element per track key:
 * playMusic() picks the key, startTrack() loads it, beginTrack() plays it, and interval timers
 * fade tracks in and out. Effects take voices from named pools, and auxFades_ holds the running
 * fade of a voice. Setters save first, then bring what is playing into line. No file is requested
 * until releaseFileLoads() lifts the hold, if filesHeld_ is set, and a user gesture retries music
 * and ambience the browser refused.
 */
#include "game/audio/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <utility>

#include "game/base/json_nesting.h"
#include "game/base/random.h"
#include "game/browser/media.h"
#include "game/browser/storage.h"

namespace qwib {

namespace {

// Maps a music key to its sound file. Tracks are stored by key, not by file, so two keys with the
// same file still get separate elements, and switching between them fades one out while the other
// starts from the beginning.
struct TrackEntry {
  std::string_view key;
  std::string_view file;
};

// "general-echo" plays the general track dry: the echo graph is not built yet.
constexpr TrackEntry kTracks[] = {
    {"menu", "SwitchWithMeTheme"},
    {"general", "general-soundtrack"},
    {"general-echo", "general-soundtrack"},
    {"castle", "castle-soundtrack"},
    {"bridge", "bridge-soundtrack"},
    {"abyss", "abyss-sound"},
    {"desert", "desert"},
    {"waves", "waves"},
    {"freezing-winter", "freezing-winter"},
    {"cavewind", "cavewind"},
    {"night-ambience", "night-ambience"},
};

constexpr int kSettingsNestingLimit = 8;

}  // namespace

SoundManager::SoundManager(Audio* audio, Timers& timers, Storage* storage, Media* media, Random& random)
    : audio_(audio), timers_(timers), storage_(storage), media_(media), random_(random) {
  if (storage_) {
    StorageRead read = storage_->getItem(StorageArea::Local, kSettingsKey);
    // Nesting is checked on the raw text before parsing. Text that is too deep or doesn't parse
    // leaves the default settings in place.
    if (read.ok && read.value && jsonNestingWithin(*read.value, kSettingsNestingLimit)) {
      Json stored = readJsonText(*read.value);
      if (!stored.is_discarded()) settings_.merge(stored);
    }
  }
  // Records the starting state, so that onSoundWantedChanged later reports only a real flip and
  // not the loaded settings themselves.
  lastSoundWanted_ = anySoundWanted();
  if (audio_) {
    std::weak_ptr<bool> alive = alive_;
    audio_->onUnlockGesture([this, alive] {
      if (!alive.expired()) onUserGesture();
    });
  }
}

SoundManager::~SoundManager() {
  // The fade and reel timers capture `this` without an alive_ check, so each must be cleared
  // before the members go away. Audio callbacks check alive_ instead.
  for (auto& [key, track] : tracks_) cancelFade(track);
  for (auto& [id, timer] : auxFades_) timers_.clearTimer(timer);
  cancelReelStop();
}

std::string SoundManager::soundPath(std::string_view file) { return "assets/sounds/" + std::string(file) + ".mp3"; }

std::string_view SoundManager::trackFile(std::string_view key) {
  for (const TrackEntry& t : kTracks)
    if (t.key == key) return t.file;
  // An empty view marks an unknown key; startTrack() then leaves the music silent.
  return {};
}

// --- settings ---

void SoundManager::save() {
  if (storage_) storage_->setItem(StorageArea::Local, kSettingsKey, settings_.toJson().dump());
}

void SoundManager::soundWantedMayHaveChanged() {
  bool wanted = anySoundWanted();
  if (wanted == lastSoundWanted_) return;
  // Stored before the callback runs, so a settings change made inside the callback is compared
  // with the new state.
  lastSoundWanted_ = wanted;
  if (onSoundWantedChanged) onSoundWantedChanged(wanted);
}

void SoundManager::applySettings(const Json& record) {
  if (!record.is_object()) return;
  // The record goes through the ordinary setters, so each accepted field is saved and takes effect
  // at once. Volumes come first, so music switched on below already starts at the new level. The
  // toggles flip, so they are called only when the stored value differs.
  if (record.contains("musicVolume")) setMusicVolume(record["musicVolume"]);
  if (record.contains("sfxVolume")) setSFXVolume(record["sfxVolume"]);
  auto music = record.find("musicEnabled");
  if (music != record.end() && music->is_boolean() && music->get<bool>() != settings_.musicEnabled) toggleMusic();
  auto sfx = record.find("sfxEnabled");
  if (sfx != record.end() && sfx->is_boolean() && sfx->get<bool>() != settings_.sfxEnabled) toggleSFX();
}

bool SoundManager::toggleMusic() {
  settings_.musicEnabled = !settings_.musicEnabled;
  save();
  if (settings_.musicEnabled) {
    if (currentTrack_ != "none" && musicActive()) startTrack(currentTrack_, false);
  } else {
    // Stops all tracks and not just the current one, because an earlier track may still be fading
    // out. currentTrack_ is kept, so switching music on again restarts the same key.
    for (auto& [key, track] : tracks_) stopTrack(track);
  }
  soundWantedMayHaveChanged();
  return settings_.musicEnabled;
}

bool SoundManager::toggleSFX() {
  settings_.sfxEnabled = !settings_.sfxEnabled;
  save();
  if (!settings_.sfxEnabled) stopEffects();
  refreshAmbience(rain_);
  refreshAmbience(swamp_);
  soundWantedMayHaveChanged();
  return settings_.sfxEnabled;
}

void SoundManager::setMusicVolume(const Json& volume) {
  if (!volume.is_number()) return;
  double v = volume.get<double>();
  if (!std::isfinite(v)) return;
  // Taken before the volume changes, because only the step from inactive to active has to start
  // the track again; while music stays active the element just gets the new level.
  bool wasActive = musicActive();
  settings_.musicVolume = std::clamp(v, 0.0, 1.0);
  save();
  for (auto& [key, track] : tracks_) {
    // A running fade would go on toward its old target and overwrite the new volume, so it ends
    // here. A track that was still fading out is silenced and paused at once.
    cancelFade(track);
    if (!track.el) continue;
    if (key == currentTrack_ && musicActive()) {
      audio_->setVolume(track.el, settings_.musicVolume);
    } else {
      audio_->setVolume(track.el, 0);
      audio_->pause(track.el);
    }
  }
  if (!wasActive && musicActive() && currentTrack_ != "none") startTrack(currentTrack_, false);
  soundWantedMayHaveChanged();
}

void SoundManager::setSFXVolume(const Json& volume) {
  if (!volume.is_number()) return;
  double v = volume.get<double>();
  if (!std::isfinite(v)) return;
  settings_.sfxVolume = std::clamp(v, 0.0, 1.0);
  save();
  // Silence stops the voices outright. Otherwise each voice is rescaled from its remembered
  // factor: a factor of 0.36 at volume 0.5 gives 0.18.
  if (!sfxActive()) {
    stopEffects();
  } else {
    // A fading element follows at its next step.
    for (auto& [id, factor] : voiceFactor_)
      if (!auxFades_.count(id)) audio_->setVolume(id, std::min(1.0, factor * settings_.sfxVolume));
  }
  refreshAmbience(rain_);
  refreshAmbience(swamp_);
  soundWantedMayHaveChanged();
}

// --- music ---

void SoundManager::playMusic(std::string_view key) {
  if (key == currentTrack_) return;
  // The old track must be looked up before currentTrack_ is overwritten. With the key "none" the
  // old track fades out and nothing follows it.
  auto old = tracks_.find(currentTrack_);
  currentTrack_ = std::string(key);
  // A refused play belonged to the previous key; left set, the flag would make the next gesture
  // restart the new track.
  awaitingGesture_ = false;
  if (old != tracks_.end() && old->second.el && !audio_->paused(old->second.el)) fadeTrack(old->second, 0);
  if (currentTrack_ != "none" && musicActive()) startTrack(currentTrack_, true);
}

void SoundManager::stopAllMusic() {
  for (auto& [key, track] : tracks_) stopTrack(track);
  // With the key at "none", a load still under way finds another key when it finishes and starts
  // nothing, and later setting changes don't bring the music back.
  currentTrack_ = "none";
}

void SoundManager::releaseFileLoads() {
  if (!filesHeld_) return;
  filesHeld_ = false;
  // The requested music and ambience were remembered during the hold and start now. Effects asked
  // for in that time were dropped, since pool() returned null.
  if (currentTrack_ != "none" && musicActive()) startTrack(currentTrack_, true);
  refreshAmbience(rain_);
  refreshAmbience(swamp_);
}

void SoundManager::startTrack(const std::string& key, bool fadeIn) {
  std::string_view file = trackFile(key);
  if (file.empty() || filesHeld_) return;
  Track& track = tracks_[key];
  if (!track.el) {
    track.el = audio_->createElement(soundPath(file), false);
    if (!track.el) return;
    audio_->setLoop(track.el, true);
  }
  if (track.loaded) {
    beginTrack(key, fadeIn);
    return;
  }
  // The load under way serves this request too. Going from menu to castle and back while menu
  // loads needs no second load: its callback finds menu current again and begins it, with the fade
  // choice of the first request.
  if (track.loading) return;
  track.loading = true;
  std::weak_ptr<bool> alive = alive_;
  // The key is copied into the callback because callers pass currentTrack_ itself, which may name
  // another track by the time the load ends.
  audio_->load(track.el, [this, alive, key, fadeIn](bool ok) {
    if (alive.expired()) return;
    Track& t = tracks_[key];
    t.loading = false;
    // A failed load stays unloaded, so the next request for the key tries again.
    if (!ok) return;
    t.loaded = true;
    if (currentTrack_ == key && musicActive()) beginTrack(key, fadeIn);
  });
}

void SoundManager::beginTrack(const std::string& key, bool fadeIn) {
  Track& track = tracks_[key];
  cancelFade(track);
  audio_->setCurrentTime(track.el, 0);
  audio_->setVolume(track.el, fadeIn ? 0 : settings_.musicVolume);
  // Set before play(), so an answer that comes at once can clear it. Until the answer,
  // onUserGesture() doesn't take a paused element for one the browser stopped.
  track.playPending = true;
  std::weak_ptr<bool> alive = alive_;
  audio_->play(track.el, [this, alive, key](bool ok) {
    if (alive.expired()) return;
    Track& t = tracks_[key];
    t.playPending = false;
    if (ok) return;
    cancelFade(t);
    // A refusal matters only for the track still wanted; the flag lets the next gesture begin it
    // again.
    if (currentTrack_ == key) awaitingGesture_ = true;
  });
  if (fadeIn) fadeTrack(track, settings_.musicVolume);
}

void SoundManager::fadeTrack(Track& track, double target) {
  cancelFade(track);
  Audio::ElementId el = track.el;
  Track* t = &track;  // map nodes keep their address
  t->fade = timers_.setInterval(kFadeStepMs, [this, t, el, target] {
    // Each step starts from the element's actual volume, so a fade-out begun halfway through a
    // fade-in carries on without a jump. Going down, the last step is cut short: if kFadeStep were
    // 0.05, 0.12 would go to 0.07, then straight to 0 and pause.
    double v = audio_->volume(el);
    if (target <= 0) {
      v -= kFadeStep;
      if (v <= kFadeStep) {
        audio_->setVolume(el, 0);
        audio_->pause(el);
        cancelFade(*t);
        return;
      }
    } else {
      v += kFadeStep;
      if (v >= target) {
        audio_->setVolume(el, target);
        cancelFade(*t);
        return;
      }
    }
    audio_->setVolume(el, v);
  });
}

void SoundManager::cancelFade(Track& track) {
  if (track.fade) timers_.clearTimer(track.fade);
  track.fade = 0;
}

void SoundManager::stopTrack(Track& track) {
  cancelFade(track);
  if (!track.el) return;
  audio_->pause(track.el);
  audio_->setCurrentTime(track.el, 0);
}

void SoundManager::onUserGesture() {
  auto it = tracks_.find(currentTrack_);
  bool startable = it != tracks_.end() && it->second.loaded && musicActive();
  // A browser that lets a silent element start may pause it once its fade-in turns it audible
  // before any gesture; nothing of ours pauses the current track while music is on.
  bool pausedByBrowser = startable && !it->second.playPending && audio_->paused(it->second.el);
  if (awaitingGesture_ || pausedByBrowser) {
    // Cleared before beginTrack(), since a new refusal sets it again.
    awaitingGesture_ = false;
    if (startable) beginTrack(currentTrack_, true);
  }
  refreshAmbience(rain_);
  refreshAmbience(swamp_);
}

// --- effects ---

SoundManager::Pool* SoundManager::pool(std::string_view name, std::string_view file, int size, bool loop) {
  if (filesHeld_) return nullptr;
  // Voices of one file under different pool names are independent. A pool only grows: if an
  // element can't be created, the voices already there are used and the next call tries to fill
  // the rest.
  Pool& p = pools_[std::string(name.empty() ? file : name)];
  while (p.voices.size() < static_cast<size_t>(size)) {
    Audio::ElementId id = audio_->createElement(soundPath(file), true);
    if (!id) break;
    if (loop) audio_->setLoop(id, true);
    p.voices.push_back(id);
  }
  return p.voices.empty() ? nullptr : &p;
}

Audio::ElementId SoundManager::takeVoice(Pool& pool) {
  // The pool must not be empty, which pool() ensures by returning null instead. The search starts
  // at `next` and wraps: with 3 voices, next at 2, and voices 2 and 0 busy, voice 1 is taken and
  // next becomes 2. If all are busy, the one at `next` is cut off and reused.
  const size_t n = pool.voices.size();
  size_t pick = pool.next % n;
  bool found = false;
  for (size_t i = 0; i < n; ++i) {
    size_t at = (pool.next + i) % n;
    Audio::ElementId id = pool.voices[at];
    if (audio_->paused(id) || audio_->ended(id)) {
      pick = at;
      found = true;
      break;
    }
  }
  Audio::ElementId voice = pool.voices[pick];
  if (!found) audio_->pause(voice);
  pool.next = (pick + 1) % n;
  return voice;
}

void SoundManager::startVoice(Audio::ElementId voice, double factor, double rate, double startSeconds, bool absoluteCap,
                              Audio::Done done) {
  // A fade left from the voice's last use would overwrite the new volume and, when fading to
  // silence, pause the new sound.
  cancelAuxFade(voice);
  // Kept so that setSFXVolume() can rescale the voice while it plays.
  voiceFactor_[voice] = factor;
  audio_->setCurrentTime(voice, startSeconds);
  double volume = factor * settings_.sfxVolume;
  audio_->setVolume(voice, absoluteCap ? std::min(1.0, volume) : std::clamp(volume, 0.0, 1.0));
  audio_->setPlaybackRate(voice, rate);
  audio_->play(voice, std::move(done));
}

Audio::ElementId SoundManager::playVoice(std::string_view file, double factor, double rate, bool absoluteCap,
                                         int poolSize, double startFraction, std::string_view poolName) {
  if (!sfxActive()) return 0;
  Pool* p = pool(poolName, file, poolSize);
  if (!p) return 0;
  Audio::ElementId voice = takeVoice(*p);
  // While the length is unknown the voice starts at the beginning.
  const double length = audio_->duration(voice);
  startVoice(voice, factor, rate, std::isfinite(length) && length > 0 ? startFraction * length : 0, absoluteCap,
             nullptr);  // a refused play is ignored
  return voice;
}

void SoundManager::playClick() { playVoice("click-sound", 1, 1); }
void SoundManager::playPop() { playVoice("click-sound", 0.8, 1.5 + 0.5 * random_.next(), true); }
void SoundManager::playPurchase() { playVoice("click-sound", 1, 0.8); }
void SoundManager::playTwigClick() { playVoice("new-wood-hit", 0.2, 0.9 + 0.2 * random_.next()); }
void SoundManager::playEvolution(bool skipIntro) { playVoice("evolution-sound", 1, 1, false, 1, skipIntro ? 0.3 : 0); }
// Has its own single-voice pool, so a new chop cuts off the previous chop but not a twig click
// using the same file.
void SoundManager::playNestTreeChop() {
  playVoice("new-wood-hit", 0.28, 0.94 + 0.12 * random_.next(), false, 1, 0, "nest-tree-chop");
}
void SoundManager::playMineEcho() {
  if (!pageHidden()) playVoice("new-wood-hit", 0.12, 0.65);
}
void SoundManager::playWoosh() { playVoice("woosh-effect", 0.1, 1); }
void SoundManager::playPunch() {
  static constexpr std::string_view kPunches[] = {"punch1", "punch2", "punch3"};
  playVoice(kPunches[std::min<size_t>(2, static_cast<size_t>(random_.next() * 3))], 0.36, 1);
}
void SoundManager::playHurt() { playVoice("hurt", 0.36, 1); }
void SoundManager::playWaterSplash() { playVoice("water-noises", 0.1, 1); }

bool SoundManager::pageHidden() const { return media_ && media_->documentHidden(); }

void SoundManager::playMineOreBreak(bool important) {
  if (!sfxActive() || pageHidden()) return;
  const double now = timers_.now();
  const double since = now - lastOreBreakMs_;
  // Ordinary breaks that come too soon are dropped, with a random share added to the limit so the
  // accepted ones don't fall into a steady beat. An important break skips this test and the rapid
  // volume cut.
  if (!important && anyOreBreak_ &&
      since < MINE_ORE_BREAK_MIN_INTERVAL_MS + MINE_ORE_BREAK_INTERVAL_JITTER_MS * random_.next())
    return;
  const bool rapid = !important && anyOreBreak_ && since < MINE_ORE_BREAK_RAPID_WINDOW_MS;
  constexpr int kPitches = static_cast<int>(std::size(MINE_ORE_BREAK_PITCH_CENTS));
  // An offset of 1..kPitches-1 never lands on the last entry again.
  int index =
      lastOrePitch_ < 0
          ? std::min(kPitches - 1, static_cast<int>(random_.next() * kPitches))
          : (lastOrePitch_ + 1 + std::min(kPitches - 2, static_cast<int>(random_.next() * (kPitches - 1)))) % kPitches;
  // The base pitch moves by up to 10 cents either way. The playback rate below is 2^(cents/1200),
  // so 1200 cents would double it and 100 cents give about 1.06.
  double cents = MINE_ORE_BREAK_PITCH_CENTS[index] + 20 * (random_.next() - 0.5);
  double factor = MINE_ORE_BREAK_VOLUME_FACTOR * (0.85 + 0.15 * random_.next()) * (rapid ? 0.75 : 1);
  Pool* p = pool("mine-ore-break", "mine-ore-break", MINE_ORE_BREAK_VOICES);
  if (!p) return;
  // The limiter's state changes only once a pool is available, so a break that couldn't sound
  // doesn't hold back the next one.
  lastOreBreakMs_ = now;
  anyOreBreak_ = true;
  lastOrePitch_ = index;
  Audio::ElementId voice = takeVoice(*p);
  for (Audio::ElementId other : p->voices)
    if (other != voice && !audio_->paused(other)) fadeAuxAudioTo(other, 0, 100);
  startVoice(voice, factor, std::pow(2.0, cents / 1200), 0, false, nullptr);
}

void SoundManager::playFishingReel(double seconds) {
  if (!sfxActive() || !std::isfinite(seconds) || seconds <= 0) return;
  Pool* p = pool("fishing-reel", "fishing-reel", 1);
  if (!p) return;
  // The previous reel's stop timer would otherwise pause the new one early, as both use the same
  // voice.
  cancelReelStop();
  Audio::ElementId reel = p->voices[0];
  const double length = audio_->duration(reel);
  // Picks a random stretch that fits in the recording: for 3 seconds out of 10, a draw of 0.5
  // starts at 3.5. If the length is unknown or too short, playback starts at 0.
  double start = std::isfinite(length) && length > seconds ? random_.next() * (length - seconds) : 0;
  startVoice(reel, 0.1, 1, start, false, nullptr);
  reelStop_ = timers_.setTimeout(seconds * 1000, [this, reel] {
    reelStop_ = 0;
    audio_->pause(reel);
  });
}

void SoundManager::cancelReelStop() {
  if (reelStop_) timers_.clearTimer(reelStop_);
  reelStop_ = 0;
}

// --- the arena ---

Audio::ElementId SoundManager::soleVoice(std::string_view name) const {
  // Uses find() so that asking about a sound not yet played creates no empty pool. The 0 returned
  // then is ignored by stopVoice().
  auto it = pools_.find(std::string(name));
  return it == pools_.end() || it->second.voices.empty() ? 0 : it->second.voices[0];
}

void SoundManager::stopVoice(Audio::ElementId id) {
  if (!id) return;
  cancelAuxFade(id);
  audio_->pause(id);
  audio_->setCurrentTime(id, 0);
}

void SoundManager::playQwiboutCountdown() { playVoice("countdown", QWIBOUT_COUNTDOWN_VOLUME_FACTOR, 1, false, 1); }

void SoundManager::stopQwiboutCountdown() { stopVoice(soleVoice("countdown")); }

void SoundManager::playQwiboutCrowd() {
  if (!sfxActive()) return;
  Pool* p = pool("crowd", "crowd", 1, true);
  if (!p) return;
  Audio::ElementId crowd = p->voices[0];
  voiceFactor_[crowd] = QWIBOUT_CROWD_VOLUME_FACTOR;
  // A stopped crowd starts silent and fades in. One that is still fading out keeps playing: the
  // new fade replaces the old one, along with its final pause and rewind, and rises from the
  // present volume.
  if (audio_->paused(crowd)) {
    cancelAuxFade(crowd);
    audio_->setVolume(crowd, 0);
    audio_->play(crowd, nullptr);
  }
  fadeAuxAudioTo(crowd, std::min(1.0, QWIBOUT_CROWD_VOLUME_FACTOR * settings_.sfxVolume), QWIBOUT_CROWD_FADE_IN_MS);
}

void SoundManager::stopQwiboutCrowd(bool fade, double ms) {
  Audio::ElementId crowd = soleVoice("crowd");
  if (!crowd) return;
  // A silent crowd needs no fade.
  if (!fade || audio_->paused(crowd)) {
    stopVoice(crowd);
    return;
  }
  fadeAuxAudioTo(crowd, 0, ms, [this, crowd] { audio_->setCurrentTime(crowd, 0); });
}

void SoundManager::fadeOutQwiboutCrowd(double ms) { stopQwiboutCrowd(true, ms); }

void SoundManager::playArenaVoice(std::string_view name, std::string_view file, int size, double factor, double rate) {
  Pool* p = pool(name, file, size);
  if (!p) return;
  Audio::ElementId voice = p->voices[0];
  for (Audio::ElementId id : p->voices)
    if (audio_->paused(id) || audio_->ended(id)) {
      voice = id;
      break;
    }
  // If no voice was free, the first one is cut off here and restarted.
  audio_->pause(voice);
  std::weak_ptr<bool> alive = alive_;
  // The name is copied because play() may answer after the caller's view is gone. A refused play
  // is tried once more through the pool named after the file, and a second refusal is ignored.
  std::string clone(file);
  startVoice(voice, factor, rate, 0, false, [this, alive, clone, factor, rate](bool ok) {
    if (!ok && !alive.expired()) playVoice(clone, factor, rate);
  });
}

void SoundManager::playQwiboutBonk(double scale) {
  if (!sfxActive()) return;
  scale = std::clamp(std::isfinite(scale) ? scale : 1.0, 0.45, 1.25);
  const double now = timers_.now();
  // Within the minimum interval only a clearly harder hit gets through: after a scale of 1.0, 1.05
  // is dropped and 1.1 plays.
  if (anyBonk_ && now - lastBonkMs_ < QWIBOUT_BONK_MIN_INTERVAL_MS && !(scale > 1.08 * lastBonkScale_)) return;
  anyBonk_ = true;
  lastBonkMs_ = now;
  lastBonkScale_ = scale;
  playArenaVoice("qwibout-bonk", "bonk", QWIBOUT_BONK_POOL_SIZE, QWIBOUT_BONK_VOLUME_FACTOR * scale,
                 0.94 + 0.12 * random_.next());
}

void SoundManager::playQwiboutExplosion(double scale) {
  if (!sfxActive()) return;
  scale = std::clamp(std::isfinite(scale) ? scale : 1.0, 0.75, 1.25);
  playArenaVoice("qwibout-explosion", "explosion", QWIBOUT_EXPLOSION_POOL_SIZE, QWIBOUT_EXPLOSION_VOLUME_FACTOR * scale,
                 0.98 + 0.05 * random_.next());
}

void SoundManager::stopQwiboutAllAudio() {
  stopQwiboutCountdown();
  stopQwiboutCrowd(false);
  // The plain file names are the pools that playArenaVoice() falls back to, so they have to be
  // stopped as well.
  for (const char* name : {"qwibout-bonk", "bonk", "qwibout-explosion", "explosion"}) {
    auto it = pools_.find(name);
    if (it == pools_.end()) continue;
    for (Audio::ElementId id : it->second.voices) stopVoice(id);
  }
  // Resets the limiter, so the next bonk plays however soon it comes.
  anyBonk_ = false;
  lastBonkScale_ = 0;
}

// --- effect fades ---

void SoundManager::fadeAuxAudioTo(Audio::ElementId element, double target, double ms, std::function<void()> done) {
  if (!audio_ || !element) return;
  // The replaced fade's `done` is dropped without being called.
  cancelAuxFade(element);
  target = std::clamp(std::isfinite(target) ? target : 0.0, 0.0, 1.0);
  auto whenDone = std::make_shared<std::function<void()>>(std::move(done));
  const double from = audio_->volume(element);
  // Already at the target: finishes at once, so `done` can run before this call returns.
  if (std::abs(target - from) < 0.001) {
    audio_->setVolume(element, target);
    if (target <= 0) audio_->pause(element);
    if (*whenDone) (*whenDone)();
    return;
  }
  // Rounds up to whole timer steps: if a step were 40 ms, a 100 ms fade would take 3. A length
  // that is zero, negative or not finite gives a single step.
  const int steps = std::isfinite(ms) && ms > 0 ? std::max(1, static_cast<int>(std::ceil(ms / kFadeStepMs))) : 1;
  const double sfxAtStart = settings_.sfxVolume;
  auto step = std::make_shared<int>(0);
  auxFades_[element] =
      timers_.setInterval(kFadeStepMs, [this, element, from, target, steps, sfxAtStart, step, whenDone] {
        const int at = ++*step;
        // Effect volume changes during the fade scale what is left of it.
        const double ratio = sfxAtStart > 0 ? settings_.sfxVolume / sfxAtStart : 1;
        const double v = at >= steps ? target : from + (target - from) * at / steps;
        audio_->setVolume(element, std::clamp(v * ratio, 0.0, 1.0));
        if (at < steps) return;
        if (target <= 0) audio_->pause(element);
        // Clearing the timer may destroy this closure: keep what is still needed.
        std::shared_ptr<std::function<void()>> then = whenDone;
        // The entry is erased before `then` runs, so `then` may start a new fade on the same
        // element without having it cancelled here.
        cancelAuxFade(element);
        if (*then) (*then)();
      });
}

void SoundManager::cancelAuxFade(Audio::ElementId id) {
  auto it = auxFades_.find(id);
  if (it == auxFades_.end()) return;
  timers_.clearTimer(it->second);
  auxFades_.erase(it);
}

void SoundManager::stopEffects() {
  for (auto& [id, timer] : auxFades_) timers_.clearTimer(timer);
  auxFades_.clear();
  cancelReelStop();
  for (auto& [file, pool] : pools_)
    for (Audio::ElementId id : pool.voices) {
      audio_->pause(id);
      audio_->setCurrentTime(id, 0);
    }
  // Ambience is paused but not rewound, and its `wanted` flag stays set, so refreshAmbience() can
  // resume it from the same place.
  for (Ambience* a : {&rain_, &swamp_})
    if (a->el) audio_->pause(a->el);
}

// --- ambience ---

void SoundManager::setRainAmbienceActive(bool on) {
  rain_.wanted = on;
  refreshAmbience(rain_);
}

void SoundManager::setSwampAmbienceActive(bool on) {
  swamp_.wanted = on;
  refreshAmbience(swamp_);
}

void SoundManager::refreshAmbience(Ambience& ambience) {
  if (!audio_) return;
  // Brings the element into line with `wanted` and the settings, whichever of them changed, so
  // callers can repeat the call freely. `wanted` outlives a refusal, a mute or the file hold, and
  // a later call then starts the loop.
  if (!(ambience.wanted && sfxActive())) {
    if (ambience.el) audio_->pause(ambience.el);
    return;
  }
  if (!ambience.el) {
    if (filesHeld_) return;
    ambience.el = audio_->createElement(soundPath(ambience.file), true);
    if (!ambience.el) return;
    audio_->setLoop(ambience.el, true);
  }
  audio_->setVolume(ambience.el, std::min(1.0, ambience.factor * settings_.sfxVolume));
  if (audio_->paused(ambience.el)) audio_->play(ambience.el, nullptr);  // refused: the next gesture retries
}

Json SoundManager::debugState() const {
  Json out = Json::object();
  out["currentTrack"] = currentTrack_;
  out["awaitingGesture"] = awaitingGesture_;
  Json tracks = Json::object();
  for (const auto& [key, track] : tracks_) {
    // A track whose element was never created is left out of the report.
    if (!track.el) continue;
    Json t = Json::object();
    t["loaded"] = track.loaded;
    t["playing"] = !audio_->paused(track.el);
    t["volume"] = audio_->volume(track.el);
    tracks[key] = t;
  }
  out["tracks"] = tracks;
  out["rainPlaying"] = rain_.el && !audio_->paused(rain_.el);
  out["swampPlaying"] = swamp_.el && !audio_->paused(swamp_.el);
  return out;
}

}  // namespace qwib
