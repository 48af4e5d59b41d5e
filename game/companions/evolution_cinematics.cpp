/*
 * Plays the evolution scenes as a chain of timers and callbacks. A start freezes the player and
 * takes one of two paths: dialogue lines followed by the pigeon's response, or the portal overlay
 * with its own typed lines. Both paths end in finish, which clears the scene, frees the player and
 * runs the reset. The fades and the shake are not stepped by timers: their getters work them out
 * from stored start times whenever they are asked.
 */
#include "game/companions/evolution_cinematics.h"

#include <algorithm>
#include <string>

#include "game/browser/markup.h"

namespace qwib {
namespace {

constexpr std::string_view kPortalLineId = "evolution-portal-line";
constexpr std::string_view kPortalNextId = "evolution-portal-next";
constexpr double kPortalOpenFrameMs = 85;
constexpr double kPortalLoopFrameMs = 95;
constexpr double kBeamFrameMs = 85;
constexpr double kShakeAmplitude = 6;

}  // namespace

EvolutionCinematics::EvolutionCinematics(Dom& dom, Timers& timers, Host host)
    : dom_(dom), timers_(timers), host_(std::move(host)), typewriter_(dom, timers) {}

EvolutionCinematics::~EvolutionCinematics() {
  *alive_ = false;
  for (Timers::TimerId id : pending_) timers_.clearTimer(id);
}

// Delayed steps of this class go through here, so the destructor can cancel them by id. The
// callback holds just a weak pointer to the flag, so it does not keep the flag alive.
void EvolutionCinematics::after(double ms, std::function<void()> then) {
  std::weak_ptr<bool> alive = alive_;
  pending_.push_back(timers_.setTimeout(ms, [alive, then = std::move(then)] {
    if (auto a = alive.lock(); a && *a) then();
  }));
}

bool EvolutionCinematics::start(EvolutionCinematic kind, double evolution) {
  // active_ stays set until finish, so a second start cannot interleave its timers with a running
  // scene.
  if (active_ || kind == EvolutionCinematic::None) return false;
  active_ = true;
  kind_ = kind;
  fadeStartMs_ = timers_.now();
  // -1 means not begun. finish leaves these start times as they are, so they must be cleared here
  // or a second scene would begin already faded.
  monsterFadeStartMs_ = shakeStartMs_ = -1;
  portalFrame_ = beamFrame_ = -1;
  portalClosing_ = false;
  if (host_.freezePlayer) host_.freezePlayer(true);
  if (kind == EvolutionCinematic::Portal) {
    if (host_.clearInput) host_.clearInput();
    startPortal();
    return true;
  }
  std::vector<std::string> lines;
  if (kind == EvolutionCinematic::Rescue) {
    lines = host_.lines("misc.evolutionLine");
  } else {
    // Evolution 0 picks the key ending in 1, and 4 or more the one ending in 5.
    const int next = static_cast<int>(std::clamp(evolution, 0.0, 4.0)) + 1;
    lines = host_.lines("monster.evoCinematic" + std::to_string(next));
  }
  // Gives the dialogue at least one line to show when the text is missing.
  if (lines.empty()) lines = {"..."};
  host_.showDialogue(std::move(lines), [this, evolution] { showPigeonResponse(evolution); });
  return true;
}

// Both timers count from this call: the pigeon speaks at 3500 ms for 1.5 seconds, which ends just
// as the reset falls due at 5000 ms.
void EvolutionCinematics::showPigeonResponse(double evolution) {
  if (host_.zoomOnPigeon) host_.zoomOnPigeon(true);
  if (evolution == 0 && host_.showEvolvingMonster) host_.showEvolvingMonster();
  after(PRUU_AT_MS, [this] {
    if (host_.pigeonSays) host_.pigeonSays(host_.translate("monster.pruu"), PRUU_SECONDS);
  });
  after(RESET_AT_MS, [this] {
    if (host_.zoomOnPigeon) host_.zoomOnPigeon(false);
    finish();
  });
}

void EvolutionCinematics::startPortal() {
  const std::string parent = dom_.exists("game-area") ? "game-area" : std::string(Dom::kBody);
  if (dom_.createElement(parent, "div", OVERLAY_ID)) {
    dom_.setAttribute(OVERLAY_ID, "class", "evolution-portal-overlay");
    MarkupBuilder m;
    m.open("div").attr("class", "evolution-portal-bubble");
    m.open("p").attr("id", kPortalLineId).attr("class", "evolution-portal-line").attr("aria-live", "polite").close();
    // The typewriter's button: a click completes or skips the line.
    m.open("button")
        .attr("type", "button")
        .attr("id", kPortalNextId)
        .attr("class", "dialogue-next-btn")
        .attr("aria-label", host_.translate("tutorial.next"))
        .text(host_.translate("misc.dialogueNext"))
        .close();
    m.close();
    dom_.setMarkup(OVERLAY_ID, m.build());
  }
  // Each step starts the next from its callback: first line, shake, portal opening, second line,
  // pause, third line, then the beam and the monster's fade together.
  portalLine("misc.evolutionPortalLine1", 40, 2300, false, [this] {
    shakeStartMs_ = timers_.now();
    after(SHAKE_MS, [this] {
      animatePortal(0, true, [this] {
        portalLine("misc.evolutionPortalLine2", 38, 2400, true, [this] {
          after(450, [this] {
            portalLine("misc.evolutionPortalLine3", 38, 2800, true, [this] {
              dom_.setText(kPortalLineId, "");
              monsterFadeStartMs_ = timers_.now();
              // Schedules the 16 frames at once, 85 ms apart. The last appears at 1275 ms and the
              // beam is hidden at 1360 ms, long before the 5000 ms fade ends and the portal
              // closes.
              for (int f = 0; f < BEAM_FRAMES; ++f) after(kBeamFrameMs * f, [this, f] { beamFrame_ = f; });
              after(kBeamFrameMs * BEAM_FRAMES, [this] { beamFrame_ = -1; });
              after(MONSTER_FADE_MS, [this] { closePortal(PORTAL_FRAMES - 1); });
            });
          });
        });
      });
    });
  });
}

void EvolutionCinematics::portalLine(std::string_view key, double speedMs, double holdMs, bool portalTone,
                                     std::function<void()> next) {
  std::string text = host_.translate(key);
  // The portal's tone (red, upper case, jittering) is the overlay's class.
  dom_.setClass(OVERLAY_ID, "is-portal-tone", portalTone);
  typewriter_.type({std::string(kPortalLineId), std::string(kPortalNextId), std::move(text), speedMs, holdMs},
                   [this, next = std::move(next)] {
                     // After the click or timer that ended the line, never inside it.
                     after(0, next);
                   });
}

// Opening steps from frame 0 to 7, then calls opened once and goes on to alternate between frames
// 7 and 6. The looping calls pass opening as false, so opened cannot run again.
void EvolutionCinematics::animatePortal(int frame, bool opening, std::function<void()> opened) {
  portalFrame_ = frame;
  if (opening && frame + 1 < PORTAL_FRAMES) {
    after(kPortalOpenFrameMs,
          [this, frame, opened = std::move(opened)]() mutable { animatePortal(frame + 1, true, std::move(opened)); });
    return;
  }
  if (opening && opened) opened();
  // Open: the last frames loop until the portal closes.
  after(kPortalLoopFrameMs, [this, frame] {
    // Ends the loop; otherwise a pending step would overwrite the frames that closePortal sets.
    if (portalClosing_) return;
    animatePortal(frame == PORTAL_FRAMES - 1 ? PORTAL_FRAMES - 2 : PORTAL_FRAMES - 1, false, {});
  });
}

// Counts down to frame 0, which is also held for 85 ms. From frame 7 the scene finishes after 8 *
// 85 = 680 ms.
void EvolutionCinematics::closePortal(int frame) {
  portalClosing_ = true;
  portalFrame_ = frame;
  if (frame > 0) {
    after(kPortalOpenFrameMs, [this, frame] { closePortal(frame - 1); });
    return;
  }
  after(kPortalOpenFrameMs, [this] {
    portalFrame_ = -1;
    finish();
  });
}

// Reads 0.75 after 250 ms and stays at 0 from one second until the scene ends, then returns to 1.
double EvolutionCinematics::evolutionUIAlpha() const {
  if (!active_) return 1;
  return std::clamp(1 - (timers_.now() - fadeStartMs_) / UI_FADE_MS, 0.0, 1.0);
}

double EvolutionCinematics::monsterAlpha() const {
  if (!active_ || monsterFadeStartMs_ < 0) return 1;
  return std::clamp(1 - (timers_.now() - monsterFadeStartMs_) / MONSTER_FADE_MS, 0.0, 1.0);
}

double EvolutionCinematics::shakeAmplitude() const {
  if (!active_ || shakeStartMs_ < 0) return 0;
  // The strength falls evenly from 6 to 0, so it is 3 at 225 ms.
  const double t = (timers_.now() - shakeStartMs_) / SHAKE_MS;
  return t >= 0 && t < 1 ? kShakeAmplitude * (1 - t) : 0;
}

// The typewriter is stopped before the overlay it writes to is removed. During the reset active()
// is already false, while kind() still names the scene that ended.
void EvolutionCinematics::finish() {
  typewriter_.abort();
  if (dom_.exists(OVERLAY_ID)) dom_.removeElement(OVERLAY_ID);
  portalFrame_ = beamFrame_ = -1;
  active_ = false;
  if (host_.freezePlayer) host_.freezePlayer(false);
  // The reset runs last: it saves the state the cinematic leaves.
  if (host_.performEvolutionReset) host_.performEvolutionReset();
  kind_ = EvolutionCinematic::None;
}

}  // namespace qwib
