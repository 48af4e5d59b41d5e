#pragma once
// The sacrifice altar in the sacrifice room: one-shot and held offerings of the parrot's
// skill points into the common milestones, the expansion bought with spirit aura, the mythic
// sacrifice paid in points and mythic aura, and the room's timers (cast, unlock, page slide)
// and point flights. It reaches the game only through its host.
#include <string>
#include <string_view>
#include <vector>

#include "game/base/json.h"
#include "game/parrot/sacrifice_milestones.h"

namespace qwib {

class SacrificeAltarHost {
 public:
  virtual ~SacrificeAltarHost() = default;
  // The expedition's stored `sacrifice` record (read and written in place).
  virtual Json& sacrificeRecord() = 0;
  // The expedition's stored `mythicSacrifice` record (created as an object when missing).
  virtual Json& mythicRecord() = 0;
  // The parrot's Reqwib count.
  virtual double parrotReqwibs() const = 0;
  // Whole skill points the parrot can spend now.
  virtual double availableSkillPoints() const = 0;
  // Takes points from the parrot's wallet (never below 0).
  virtual void spendSkillPoints(double points) = 0;
  // Spirit aura ("spirit_trash") owned, and taking it; false when not all could be taken.
  virtual double spiritAuraOwned() const = 0;
  virtual bool spendSpiritAura(double amount) = 0;
  // Mythic aura ("mythic_spirit_trash") owned, taken and given back (false: it did not fit).
  virtual double mythicAuraOwned() const = 0;
  virtual bool spendMythicAura(double amount) = 0;
  virtual bool addMythicAura(double amount) = 0;
  // A translated message over the altar; {amount}, {label}, {milestone}, {progress} and {target}
  // in the key's text are replaced by the given values in that order of the list.
  virtual void say(std::string_view key, const std::vector<std::pair<std::string, std::string>>& values,
                   std::string_view color) = 0;
  // A number as the interface writes it.
  virtual std::string formatNumber(double value) const = 0;
  // The bonuses that read the milestones changed (the parrot's stats, the HUD).
  virtual void onBonusesChanged() = 0;
  virtual void requestSave() = 0;
  virtual bool reducedMotion() const = 0;
  // The player's world place (where the point flights start).
  virtual double playerX() const = 0;
  virtual double playerY() const = 0;
  // In [0, 1).
  virtual double random() = 0;
  // Puts the mythic relic into the parrot's inventory and announces it; false when it is refused.
  virtual bool grantMythicRelic(std::string_view relicId) = 0;
};

// One coin flying from the player to the altar (world pixels, seconds).
struct SacrificePointFlight {
  double elapsed = 0, delay = 0, duration = 0;
  double startX = 0, startY = 0, endX = 0, endY = 0;
  double lateralBend = 0, arcHeight = 0, phase = 0, size = 0;
};

// Where the altar stands (world pixels) and where the point flights land.
inline constexpr double SACRIFICE_ALTAR_CENTER_X = 278, SACRIFICE_ALTAR_CENTER_Y = 397;
inline constexpr double SACRIFICE_ALTAR_WIDTH = 160, SACRIFICE_ALTAR_HEIGHT = 108;
inline constexpr double SACRIFICE_FLIGHT_END_X = 278, SACRIFICE_FLIGHT_END_Y = 367;

class SacrificeAltar {
 public:
  explicit SacrificeAltar(SacrificeAltarHost& host) : host_(host) {}

  // --- reading ---
  SacrificeStanding standing() const;
  double getCommonSacrificeCount() const { return standing().count; }
  int getCommonSacrificeMilestoneLevel() const { return commonSacrificeMilestoneLevel(standing()); }
  double getCommonSacrificeMilestoneTarget() const { return commonSacrificeMilestoneTarget(standing()); }
  int getCommonSacrificeMilestoneMaxPage() const;
  bool isCommonMilestoneExpansionUnlocked() const { return standing().expansionUnlocked; }
  bool canUnlockCommonMilestoneExpansion() const { return qwib::canUnlockCommonMilestoneExpansion(standing()); }
  bool hasParrotMilestoneExpansionUnlocked() const { return host_.parrotReqwibs() >= 1; }
  SacrificeBonuses bonuses() const;
  MythicSacrificeRecord mythic() const;
  int mythicLevel() const { return mythic().level; }
  SacrificeReadiness readiness() const;

  // --- load ---
  // Migrates the stored record and normalises the mythic one; what the mythic record drops goes
  // back (skill points to the wallet: answered; aura into `pendingAura`).
  double normalizeOnLoad();

  // --- acting ---
  void addSkillPointSacrifice(double amount, bool notify = true);
  // Recomputes the derived `multiplierBonus`.
  void refreshCommonSacrificeRewardState();
  // Pays the expansion's spirit aura and opens milestones IV-VI; false (nothing taken) when it
  // cannot be bought or the aura is short.
  bool unlockCommonMilestoneExpansion();
  // The one-shot offering ("all", "half", "quarter"); false when nothing was offered.
  bool trySacrificeSpiritTrash(std::string_view mode);
  // The press on the altar or its button: a held stream, or the one-shot answer when no
  // milestone is left to stream into.
  void beginHold();
  // Every way out of the hold ends here (release, leaving, a transition, a hidden page, Escape).
  void endHold();
  bool isHolding() const { return hold_.active() || mythicHolding_; }
  // A night-floor elite (1) or boss (4) killed: from mythic level 2 with three parrot Reqwibs, every
  // 12 points drop the next relic; a refused relic keeps the count at 12 for the next kill to retry.
  void recordMythicEliteKill(bool isBoss);
  // Every step: timers, flights, the hold's stream, aura owed back.
  void update(double dt);

  // --- the room's page ---
  int page() const { return page_; }
  int previousPage() const { return previousPage_; }
  double pageTransitionTimer() const { return pageTransitionTimer_; }
  double pageDirection() const { return pageDirection_; }
  // Clamped to the pages; starts the slide when the page changes.
  void setPage(int page);
  // The page of the current target (or the mythic page), as the room opens.
  void showCurrentPage();
  int pageCount() const;

  double castTimer() const { return castTimer_; }
  double unlockTimer() const { return unlockTimer_; }
  double unlockTarget() const { return unlockTarget_; }
  const std::vector<SacrificePointFlight>& flights() const { return flights_; }
  // True for a moment after an offer: the HUD reads it at most every 0.5 s.
  bool takeHudRefresh();
  // A parrot Reqwib: the cast, the flights, the unlock display and the page start over.
  void resetAnimation();

 private:
  void spawnFlights(int count);
  void announceOffer(double offer, int levelBefore);
  void startUnlock(double target);
  void holdStep(double dt);
  void mythicHoldStep(double dt);
  void writeMythic(const MythicSacrificeRecord& record);
  bool mythicPayable(const MythicSacrificeRecord& record) const;

  SacrificeAltarHost& host_;
  SacrificeHold hold_;
  bool mythicHolding_ = false;
  SacrificeStream mythicPoints_{1}, mythicAura_{1};
  int mythicStreamLevel_ = -1;
  double castTimer_ = 0, unlockTimer_ = 0, unlockTarget_ = 0;
  double pendingPageTurnTimer_ = 0;
  int pendingPage_ = -1;
  int page_ = 0, previousPage_ = 0;
  double pageTransitionTimer_ = 0, pageDirection_ = 1;
  double hudTimer_ = 0;
  bool hudDirty_ = false;
  std::vector<SacrificePointFlight> flights_;
};

}  // namespace qwib
