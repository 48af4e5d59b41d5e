/*
 * Turns emote ids into labels and sheet cells, and holds the sheet they are cut from. The id
 * functions all go through one strict parser, so an id that is valid for one is valid for the
 * others. The sheet loads separately, and its handle is held back until the load callback reports
 * success.
 */
#include "game/render/emote_bubbles.h"

namespace qwib {

namespace {

// The set (0..2) and n of a valid id.
std::optional<std::pair<int, int>> parseEmoteId(std::string_view id) {
  // In "bubble_white_02_17" the set digit is at index 14, the underscore at 15 and n from 16 on,
  // giving set 1 (counted from zero) and n 17.
  constexpr std::string_view prefix = "bubble_white_0";
  if (id.size() < prefix.size() + 3 || id.substr(0, prefix.size()) != prefix) return std::nullopt;
  const char set = id[prefix.size()];
  if (set < '1' || set > '3' || id[prefix.size() + 1] != '_') return std::nullopt;
  const std::string_view n = id.substr(prefix.size() + 2);
  // Three digits at most keep the sum below from overflowing.
  if (n.empty() || n.size() > 3 || (n.size() > 1 && n[0] == '0')) return std::nullopt;
  int value = 0;
  for (char c : n) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value >= kEmotesPerSet) return std::nullopt;
  return std::make_pair(set - '1', value);
}

}  // namespace

bool isValidEmoteId(std::string_view id) { return parseEmoteId(id).has_value(); }

std::string emoteLabel(std::string_view id) {
  const auto parsed = parseEmoteId(id);
  if (!parsed) return "";
  return "Emote 0" + std::to_string(parsed->first + 1) + "-" + std::to_string(parsed->second);
}

std::vector<std::string> allEmoteIds() {
  std::vector<std::string> ids;
  ids.reserve(kEmoteBubbleCount);
  for (int s = 1; s <= kEmoteSetCount; ++s) {
    for (int n = 0; n < kEmotesPerSet; ++n)
      ids.push_back("bubble_white_0" + std::to_string(s) + "_" + std::to_string(n));
  }
  return ids;
}

std::optional<SpriteFrame> emoteBubbleFrame(std::string_view id) {
  const auto parsed = parseEmoteId(id);
  if (!parsed) return std::nullopt;
  // Set 1 with n 17 is index 144, so column 0 and row 9, at pixel (0, 288).
  const int index = parsed->first * kEmotesPerSet + parsed->second;
  return SpriteFrame{(index % kEmoteBubbleColumns) * kEmoteBubbleCell, (index / kEmoteBubbleColumns) * kEmoteBubbleCell,
                     kEmoteBubbleCell, kEmoteBubbleCell, 0};
}

EmoteBubbles::~EmoteBubbles() {
  if (sheet_) images_.release(sheet_);
}

ImageId EmoteBubbles::sheet() {
  if (!sheet_ && !failed_) {
    // The callback writes through this, so the object must stay in place while the load runs. A
    // failed load is not tried again.
    sheet_ = images_.load(kEmoteBubbleSheetUrl, [this](const ImageEvent& e) {
      loaded_ = e.ok;
      failed_ = !e.ok;
    });
  }
  return loaded_ ? sheet_ : ImageId{};
}

}  // namespace qwib
