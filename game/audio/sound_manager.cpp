#include "game/audio/sound_manager.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "game/base/json_nesting.h"
#include "game/base/random.h"
#include "game/browser/storage.h"

namespace qwib {

namespace {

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
    if (read.ok && read.value && jsonNestingWithin(*read.value, kSettingsNestingLimit)) {
      Json stored = Json::parse(*read.value, nullptr, false);
      if (!stored.is_discarded()) settings_.merge(stored);
    }
  }
  lastSoundWanted_ = anySoundWanted();
  if (audio_) {
    std::weak_ptr<bool> alive = alive_;
    audio_->onUnlockGesture([this, alive] {
      if (!alive.expired()) onUserGesture();
    });
  }
}

SoundManager::~SoundManager() {
  for (auto& [key, track] : tracks_) cancelFade(track);
}

std::string SoundManager::soundPath(std::string_view file) { return "assets/sounds/" + std::string(file) + ".wav"; }

std::string_view SoundManager::trackFile(std::string_view key) {
  for (const TrackEntry& t : kTracks)
    if (t.key == key) return t.file;
  return {};
}

// --- settings ---

void SoundManager::save() {
  if (storage_) storage_->setItem(StorageArea::Local, kSettingsKey, settings_.toJson().dump());
}

void SoundManager::soundWantedMayHaveChanged() {
  bool wanted = anySoundWanted();
  if (wanted == lastSoundWanted_) return;
  lastSoundWanted_ = wanted;
  if (onSoundWantedChanged) onSoundWantedChanged(wanted);
}

void SoundManager::applySettings(const Json& record) {
  if (!record.is_object()) return;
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
  bool wasActive = musicActive();
  settings_.musicVolume = std::clamp(v, 0.0, 1.0);
  save();
  for (auto& [key, track] : tracks_) {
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
  if (!sfxActive()) {
    stopEffects();
  } else {
    for (auto& [id, factor] : voiceFactor_) audio_->setVolume(id, std::min(1.0, factor * settings_.sfxVolume));
  }
  refreshAmbience(rain_);
  refreshAmbience(swamp_);
  soundWantedMayHaveChanged();
}

// --- music ---

void SoundManager::playMusic(std::string_view key) {
  if (key == currentTrack_) return;
  auto old = tracks_.find(currentTrack_);
  currentTrack_ = std::string(key);
  awaitingGesture_ = false;
  if (old != tracks_.end() && old->second.el && !audio_->paused(old->second.el)) fadeTrack(old->second, 0);
  if (currentTrack_ != "none" && musicActive()) startTrack(currentTrack_, true);
}

void SoundManager::stopAllMusic() {
  for (auto& [key, track] : tracks_) stopTrack(track);
  currentTrack_ = "none";
}

void SoundManager::startTrack(const std::string& key, bool fadeIn) {
  std::string_view file = trackFile(key);
  if (file.empty()) return;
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
  if (track.loading) return;
  track.loading = true;
  std::weak_ptr<bool> alive = alive_;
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
  track.playPending = true;
  std::weak_ptr<bool> alive = alive_;
  audio_->play(track.el, [this, alive, key](bool ok) {
    if (alive.expired()) return;
    Track& t = tracks_[key];
    t.playPending = false;
    if (ok) return;
    cancelFade(t);
    if (currentTrack_ == key) awaitingGesture_ = true;
  });
  if (fadeIn) fadeTrack(track, settings_.musicVolume);
}

void SoundManager::fadeTrack(Track& track, double target) {
  cancelFade(track);
  Audio::ElementId el = track.el;
  Track* t = &track;  // map nodes keep their address
  t->fade = timers_.setInterval(kFadeStepMs, [this, t, el, target] {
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
    awaitingGesture_ = false;
    if (startable) beginTrack(currentTrack_, true);
  }
  refreshAmbience(rain_);
  refreshAmbience(swamp_);
}

// --- effects ---

void SoundManager::playVoice(std::string_view file, double factor, double rate, bool absoluteCap, int poolSize,
                             double startFraction) {
  if (!sfxActive()) return;
  Pool& pool = pools_[std::string(file)];
  if (pool.voices.empty()) {
    for (int i = 0; i < poolSize; ++i) {
      Audio::ElementId id = audio_->createElement(soundPath(file), true);
      if (!id) return;
      pool.voices.push_back(id);
    }
  }
  const size_t n = pool.voices.size();
  size_t pick = pool.next;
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
  voiceFactor_[voice] = factor;
  // While the length is unknown the voice starts at the beginning.
  const double length = audio_->duration(voice);
  audio_->setCurrentTime(voice, std::isfinite(length) && length > 0 ? startFraction * length : 0);
  double volume = factor * settings_.sfxVolume;
  audio_->setVolume(voice, absoluteCap ? std::min(1.0, volume) : std::clamp(volume, 0.0, 1.0));
  audio_->setPlaybackRate(voice, rate);
  audio_->play(voice, nullptr);  // a refused play is ignored
}

void SoundManager::playClick() { playVoice("click-sound", 1, 1); }
void SoundManager::playPop() { playVoice("click-sound", 0.8, 1.5 + 0.5 * random_.next(), true); }
void SoundManager::playPurchase() { playVoice("click-sound", 1, 0.8); }
void SoundManager::playTwigClick() { playVoice("new-wood-hit", 0.2, 0.9 + 0.2 * random_.next()); }
void SoundManager::playEvolution(bool skipIntro) { playVoice("evolution-sound", 1, 1, false, 1, skipIntro ? 0.3 : 0); }

void SoundManager::stopEffects() {
  for (auto& [file, pool] : pools_)
    for (Audio::ElementId id : pool.voices) {
      audio_->pause(id);
      audio_->setCurrentTime(id, 0);
    }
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
  if (!(ambience.wanted && sfxActive())) {
    if (ambience.el) audio_->pause(ambience.el);
    return;
  }
  if (!ambience.el) {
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
