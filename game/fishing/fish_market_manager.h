#pragma once
// `FishMarketManager`: the contract clerk's board, reputation, accepted contracts and the
// timed market buffs, over the aquarium record's `market` (fish_market_rules.h holds the
// tables). Refusals change nothing and come back as {ok false, message key}.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/fishing/fish_market_host.h"
#include "game/fishing/fish_market_rules.h"

namespace qwib {

struct FishMarketResult {
  bool ok = false;
  std::string message;  // translation key, fishMarket.messages.*
};

// A running contract buff, as the replacement choice names it.
struct FishMarketBuffRef {
  std::string buffType;
  std::string sourceContractId;
  double expiresAt = 0;
};

struct FishMarketRequirementAvailability {
  double owned = 0;
  bool locked = false;
};

struct FishMarketPinnedRequirement {
  FishContractRequirement requirement;
  double owned = 0;
  bool ready = false;
  bool locked = false;
};

struct FishMarketPinnedView {
  FishContract contract;
  std::vector<FishMarketPinnedRequirement> requirements;
  double progress = 0;  // sum of min(owned, count) over sum of count
};

class FishMarketManager {
 public:
  explicit FishMarketManager(FishMarketHost host);

  const Json& getState() const;
  bool isUnlocked() const;
  // Stamps the unlock, refreshes the board when due, drops expired buffs. True on a change.
  bool sync(bool silent = false);
  // A reroll of this cycle's board: "contractsRerolled" or "noRerolls".
  FishMarketResult forceRefresh();
  double getTimeUntilRefresh() const;

  int getContractReputationLevel() const;
  ContractReputationProgress getContractReputationProgress() const;
  int getContractAcceptedSlotLimit() const;
  int getActiveContractBuffCount() const;
  double getContractAcceptCooldownRemaining() const;

  double getAvailableFishCountForRequirement(const FishContractRequirement& r) const;
  bool isRequirementLocked(const FishContractRequirement& r) const;
  std::vector<FishMarketRequirementAvailability> getRequirementAvailability(
      const std::vector<FishContractRequirement>& list) const;
  bool canClaimContract(std::string_view id) const;

  bool isContractPinned(std::string_view id) const;
  bool togglePinnedContract(std::string_view id);
  std::vector<FishMarketPinnedView> getPinnedContractViews() const;

  FishMarketResult acceptContract(std::string_view id);
  FishMarketResult abandonContract(std::string_view id);
  FishMarketResult claimContract(std::string_view id, const std::optional<FishMarketBuffRef>& replace = std::nullopt);

  double getActiveParrotBuffBonus(std::string_view type) const;
  double getActiveContractBuffBonus(std::string_view type) const;
  // The fishing side reads the contract buffs only.
  double getActiveContractFishingBuffBonus(std::string_view type) const;
  // What the expedition reads: max(legacy parrot buff, sum of contract buffs).
  double getExpeditionBuffBonus(std::string_view type) const;
  // The increase of rerollsRemaining (0 when none was granted).
  double grantRerollsForPointsMilestone(double pointsBefore, double pointsAfter);

  // Typed views of the record's lists.
  std::vector<FishContract> offers() const;
  std::vector<FishContract> acceptedContracts() const;
  // The running contract buffs (expired ones left out), in type order.
  std::vector<FishMarketBuffRef> activeContractBuffs() const;
  // The required fish of the accepted contracts: inventory id -> count needed (summed).
  std::vector<std::pair<std::string, double>> acceptedRequiredFish() const;
  // The host's wall clock.
  double now() const;

 private:
  Json& market() const;
  bool refreshBoardIfNeeded();
  void generateOffers();
  bool dropExpiredBuffs();
  std::vector<std::string> pool(bool shiny) const;
  void changed(bool silent);

  FishMarketHost host_;
};

}  // namespace qwib
