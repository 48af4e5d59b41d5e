#pragma once
// The evolution's cinematics (`startEvolutionCinematic`, `showPigeonResponse` and
// the portal): the monster's lines, the zoom on the pigeon and its "pruu", or
// at evolution 4 the portal that takes the monster away; each ends with the
// evolution's reset, whatever happens on the way.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/dom.h"
#include "game/browser/timers.h"
#include "game/companions/monster_manager.h"
#include "game/story/dialogue_typewriter.h"

namespace qwib {

class EvolutionCinematics {
 public:
  static constexpr double UI_FADE_MS = 1000;
  static constexpr double PRUU_AT_MS = 3500;
  static constexpr double PRUU_SECONDS = 1.5;
  static constexpr double RESET_AT_MS = 5000;  // after the response begins
  static constexpr double SHAKE_MS = 450;
  static constexpr int PORTAL_FRAMES = 8;
  static constexpr int BEAM_FRAMES = 16;
  static constexpr double MONSTER_FADE_MS = 5000;
  static constexpr std::string_view OVERLAY_ID = "evolution-portal-overlay";

  struct Host {
    std::function<void(std::vector<std::string> lines, std::function<void()> onDone)> showDialogue;
    // A list text as its lines; a single text as one line; empty when missing.
    std::function<std::vector<std::string>(std::string_view key)> lines;
    std::function<std::string(std::string_view key)> translate;
    std::function<void(bool frozen)> freezePlayer;
    std::function<void()> clearInput;
    // The canvas zoomed 2.2x around the pigeon (false: back).
    std::function<void(bool zoomed)> zoomOnPigeon;
    std::function<void()> showEvolvingMonster;
    std::function<void(std::string_view text, double seconds)> pigeonSays;
    std::function<void()> performEvolutionReset;
  };

  EvolutionCinematics(Dom& dom, Timers& timers, Host host);
  ~EvolutionCinematics();
  EvolutionCinematics(const EvolutionCinematics&) = delete;
  EvolutionCinematics& operator=(const EvolutionCinematics&) = delete;

  // Plays the cinematic for the evolution from `evolution`; false when one runs.
  bool start(EvolutionCinematic kind, double evolution);
  bool active() const { return active_; }
  EvolutionCinematic kind() const { return kind_; }
  // The evolution interface's alpha (it fades out over a second) and the
  // monster's (it fades under the beam).
  double evolutionUIAlpha() const;
  double monsterAlpha() const;
  // The portal's and the beam's frame; -1 while not shown.
  int portalFrame() const { return portalFrame_; }
  int beamFrame() const { return beamFrame_; }
  // Seconds of shake left, for the canvas offset.
  double shakeAmplitude() const;

 private:
  void showPigeonResponse(double evolution);
  void startPortal();
  void portalLine(std::string_view key, double speedMs, double holdMs, bool portalTone, std::function<void()> next);
  void animatePortal(int frame, bool opening, std::function<void()> opened);
  void closePortal(int frame);
  void after(double ms, std::function<void()> then);
  void finish();

  Dom& dom_;
  Timers& timers_;
  Host host_;
  DialogueTypewriter typewriter_;
  bool active_ = false;
  EvolutionCinematic kind_ = EvolutionCinematic::None;
  double fadeStartMs_ = 0;
  double monsterFadeStartMs_ = -1;
  double shakeStartMs_ = -1;
  int portalFrame_ = -1;
  int beamFrame_ = -1;
  bool portalClosing_ = false;
  std::vector<Timers::TimerId> pending_;
  // Timers check it: they do nothing once the cinematic is gone.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace qwib
