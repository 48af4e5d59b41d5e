/*
 * Turns quest data into the strings the quest window shows. The number formatters cut and guard
 * their input first, the key functions map quests to translation keys, and the objective and
 * reward builders translate such a key and fill its {count}, {floors} or {amount} placeholders
 * through questFill. Nothing is kept between calls, so the same view, manager state and translator
 * give the same text.
 */
#include "game/quests/quest_texts.h"

#include <cmath>
#include <cstdio>

#include "game/base/js_text.h"

namespace qwib {

namespace {

// Text without a dot is returned whole, so "100" keeps its zeros, while "12.50" becomes "12.5" and
// "3.00" becomes "3".
std::string qtTrimZeros(std::string s) {
  if (s.find('.') == std::string::npos) return s;
  while (!s.empty() && s.back() == '0') s.pop_back();
  if (!s.empty() && s.back() == '.') s.pop_back();
  return s;
}

std::string qtJoinFloors(const std::vector<int>& floors) {
  std::string out;
  for (int f : floors) {
    if (!out.empty()) out += ", ";
    out += std::to_string(f);
  }
  return out;
}

// Negative values and NaN both become 0, since std::max returns its first argument when the
// comparison fails; fractions are dropped.
std::string qtCount(double v) { return js::numberToString(std::floor(std::max(0.0, v))); }

}  // namespace

std::string questFill(std::string text, std::string_view name, std::string_view value) {
  const std::string token = "{" + std::string(name) + "}";
  size_t pos = 0;
  while ((pos = text.find(token, pos)) != std::string::npos) {
    text.replace(pos, token.size(), value);
    // Skipping past the inserted value keeps the loop finite even when the value contains the
    // token itself.
    pos += value.size();
  }
  return text;
}

std::string formatQuestGainPercent(double gain) {
  // A loss (gain below 1) or a non-finite gain shows as no gain at all.
  const double pct = std::isfinite(gain) ? std::max(0.0, 100 * (gain - 1)) : 0;
  if (pct >= 1) return "+" + qtTrimZeros(js::toFixed(pct, 1)) + "%";
  for (int d = 2; d <= 10; ++d) {
    // Takes the first precision that does not round to zero: gain 1.00004 is 0.004 %, which reads
    // "0.00" at two decimals and so shows as "+0.004%". A zero gain runs on to ten decimals and
    // trims to "+0%".
    if (std::stod(js::toFixed(pct, d)) != 0 || d == 10) return "+" + qtTrimZeros(js::toFixed(pct, d)) + "%";
  }
  return "+0%";
}

std::string formatQuestMultiplier(double value) {
  const double v = std::isfinite(value) ? value : 1;
  // The decimals follow the unrounded value: 12.34 gives "x12.3", and 9.999 rounds at two decimals
  // to "x10".
  return "x" + qtTrimZeros(js::toFixed(v, std::fabs(v) >= 10 ? 1 : 2));
}

std::string formatQuestMerchantCountdown(double ms) {
  // The cap of 100000 hours comes before the cast, so a huge value cannot overflow the integer.
  // Part seconds are dropped: 3725900 ms is 3725 s, shown as "01:02:05".
  const long long total = std::isfinite(ms) && ms > 0 ? static_cast<long long>(std::min(ms, 3.6e11) / 1000) : 0;
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", total / 3600, (total / 60) % 60, total % 60);
  return buf;
}

std::string questTitleKey(const QuestDefinition& q) {
  if (q.flockOrder) return "questMerchant.orders." + std::string(q.id);
  return "questMerchant.quests." + std::string(q.id) + ".title";
}

std::string questDescriptionKey(const QuestDefinition& q) {
  return "questMerchant.quests." + std::string(q.id) + ".description";
}

std::string questFamilyLabelKey(QuestFamily family) {
  switch (family) {
    case QuestFamily::FloorKill: return "questMerchant.families.floor_kill";
    case QuestFamily::BossClear: return "questMerchant.families.boss_clear";
    case QuestFamily::EnemyHunt: return "questMerchant.families.enemy_hunt";
  }
  return "questMerchant.families.floor_kill";
}

std::string questTypeLabelKey(QuestType type) {
  return type == QuestType::Main ? "questMerchant.questTypes.main" : "questMerchant.questTypes.daily";
}

std::string questHuntObjective(std::string_view description, double target) {
  // The first sentence: up to ". " or the ideographic full stop.
  size_t end = description.find(". ");
  size_t cut = end == std::string_view::npos ? description.size() : end + 1;
  // The earlier of the two sentence ends wins. The ideographic stop takes three bytes in UTF-8, so
  // the cut falls after it and never inside it.
  if (size_t ideo = description.find("\xE3\x80\x82"); ideo != std::string_view::npos && ideo + 3 < cut) cut = ideo + 3;
  std::string first(description.substr(0, cut));
  for (size_t i = 0; i < first.size(); ++i) {
    if (first[i] < '0' || first[i] > '9') continue;
    size_t j = i;
    while (j < first.size() && ((first[j] >= '0' && first[j] <= '9') || first[j] == ',')) ++j;
    // Commas count as part of the number, so with target 250 "Defeat 1,000 slimes." becomes
    // "Defeat 250 slimes."
    first.replace(i, j - i, qtCount(target));
    break;
  }
  return first;
}

std::string questObjectiveText(const QuestView& view, const QuestTranslate& t) {
  // The view must carry a definition; only its order may be absent.
  const QuestDefinition& q = *view.definition;
  const double target = std::max(1.0, view.target);
  std::vector<int> floors;
  if (view.order) floors = view.order->eligibleFloors;
  // The list is never empty: without an order's floors the quest's own floor stands in, and floor
  // 1 when that is not positive.
  if (floors.empty()) floors.push_back(q.floor > 0 ? q.floor : 1);
  std::string key;
  if (q.flockOrder) {
    key = q.id == kFlockEliteQuest  ? "questMerchant.orders.eliteObjective"
          : q.id == kFlockBossQuest ? "questMerchant.orders.bossOrderObjective"
          : q.id == kFlockDeepQuest ? "questMerchant.orders.deepObjective"
                                    : "questMerchant.orders.normalObjective";
  } else if (q.family == QuestFamily::FloorKill) {
    key = "questMerchant.orders.patrolObjective";
  } else if (q.family == QuestFamily::BossClear) {
    key = "questMerchant.orders.bossObjective";
  } else {
    // Hunts have no objective template; their line is cut from the translated description, so the
    // floors are not used.
    return questHuntObjective(t(questDescriptionKey(q)), target);
  }
  return questFill(questFill(t(key), "count", qtCount(target)), "floors", qtJoinFloors(floors));
}

std::string questRewardText(const QuestView& view, const QuestMerchantManager& manager, const QuestTranslate& t,
                            std::string_view flockAccountId) {
  const QuestDefinition& q = *view.definition;
  if (view.order) {
    const Json& r = view.order->reward;
    std::string out = "+" + qtCount(flockRewardSkillPoints(r)) + " SP · ";
    if (r.is_object() && r.contains("referenceMinutes")) {
      const bool observed = r.value("referenceSource", std::string()) == "observed";
      std::string line = t(observed ? "questMerchant.orders.referenceObserved" : "questMerchant.orders.referenceStage");
      line = questFill(std::move(line), "minutes", qtCount(r.value("referenceMinutes", 10.0)));
      out += questFill(std::move(line), "floor", qtCount(r.value("floor", 1.0)));
    } else {
      double auras = 0;
      if (r.is_object() && r.contains("auras") && r["auras"].is_array())
        for (const Json& a : r["auras"]) auras += a.is_object() ? a.value("amount", 0.0) : 0;
      out += "+" + qtCount(auras) + " " + t("questMerchant.orders.auras");
    }
    const Json& user = view.order->ticketUserId;
    // The order counts as a contribution only for a non-empty account that holds its ticket and
    // was not rejected. The string check must come before get_ref, which throws on another JSON
    // type.
    const bool contributes = !flockAccountId.empty() && !view.order->communityRejected &&
                             !view.order->ticket.is_null() && user.is_string() &&
                             user.get_ref<const std::string&>() == flockAccountId;
    out += " · " + t(contributes ? "questMerchant.orders.contribution" : "questMerchant.orders.personal");
    return out;
  }
  const std::string amount = formatQuestGainPercent(manager.getQuestRewardGain(q));
  return questFill(t("questMerchant.rewards." + std::string(q.rewardStat) + ".reward"), "amount", amount);
}

std::string questBonusText(const QuestBonusEntry& entry, const QuestTranslate& t) {
  // The entry holds the part above 1, so 0.25 is passed as gain 1.25 and shows as "+25%".
  return questFill(t("questMerchant.rewards." + std::string(entry.stat) + ".bonus"), "amount",
                   formatQuestGainPercent(1 + entry.value));
}

}  // namespace qwib
