#pragma once
// The 381 emote bubbles: "bubble_white_" + set (01, 02, 03) + "_" + n (0..126), drawn in one sheet
// of 32-pixel cells, 16 to a row, in id order.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "game/browser/images.h"
#include "game/render/sprite_frame.h"

namespace qwib {

inline constexpr int kEmoteSetCount = 3;
inline constexpr int kEmotesPerSet = 127;
inline constexpr int kEmoteBubbleCount = kEmoteSetCount * kEmotesPerSet;
inline constexpr int kEmoteBubbleCell = 32;
inline constexpr int kEmoteBubbleColumns = 16;
inline constexpr const char* kDefaultEmoteId = "bubble_white_01_0";
inline constexpr const char* kEmoteBubbleSheetUrl = "assets/emotes/bubbles.png";

// Only the 381 ids themselves (no leading zeros in n, no other sets).
bool isValidEmoteId(std::string_view id);
// "Emote " + set + "-" + n ("Emote 02-17"); empty for an invalid id.
std::string emoteLabel(std::string_view id);
// Every id in order: set 01 first, n ascending.
std::vector<std::string> allEmoteIds();
// The id's place in the bubble sheet; nothing for an invalid id.
std::optional<SpriteFrame> emoteBubbleFrame(std::string_view id);

// The bubble sheet, loaded on first use and kept.
class EmoteBubbles {
 public:
  explicit EmoteBubbles(Images& images) : images_(images) {}
  ~EmoteBubbles();
  EmoteBubbles(const EmoteBubbles&) = delete;
  EmoteBubbles& operator=(const EmoteBubbles&) = delete;
  // The sheet's handle (loading starts on the first call); none until it has loaded.
  ImageId sheet();
  bool failed() const { return failed_; }

 private:
  Images& images_;
  ImageId sheet_;
  bool loaded_ = false;
  bool failed_ = false;
};

}  // namespace qwib
