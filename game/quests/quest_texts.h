#pragma once
// The quest window's and cards' texts: gains, multipliers, the countdown, objective lines and
// reward lines. Translations come through `translate` (key in, text out).
#include <functional>
#include <string>
#include <string_view>

#include "game/quests/quest_merchant_manager.h"

namespace qwib {

using QuestTranslate = std::function<std::string(std::string_view key)>;

// "+" and 100 x (gain - 1): one decimal from 1 % up, else 2 to 10 as needed; trailing zeros cut.
std::string formatQuestGainPercent(double gain);
// "x" and the value: two decimals (one from 10 up), trailing zeros cut.
std::string formatQuestMultiplier(double value);
// "HH:MM:SS".
std::string formatQuestMerchantCountdown(double ms);

std::string questTitleKey(const QuestDefinition& quest);
std::string questDescriptionKey(const QuestDefinition& quest);
std::string questFamilyLabelKey(QuestFamily family);
std::string questTypeLabelKey(QuestType type);

// The first sentence of a description with its first number replaced by `target`.
std::string questHuntObjective(std::string_view description, double target);

// The objective line of a view.
std::string questObjectiveText(const QuestView& view, const QuestTranslate& translate);
// The reward line: an order's points, auras or reference, and its contribution note; a plain
// quest's relative gain in its stat's `reward` text.
std::string questRewardText(const QuestView& view, const QuestMerchantManager& manager, const QuestTranslate& translate,
                            std::string_view flockAccountId);
// The bonuses tab's line of a stat: its `bonus` text with the total as a gain.
std::string questBonusText(const QuestBonusEntry& entry, const QuestTranslate& translate);

// `{name}` replaced by value in text.
std::string questFill(std::string text, std::string_view name, std::string_view value);

}  // namespace qwib
