/*
 * Loads, saves and repairs the panda's saved record. One field table drives the reading and both
 * ways of writing; ensureRedPandaState() then brings a loaded record into range (name, mode,
 * position, action, timers) and sets its tier from the nest. A record that was absent is replaced
 * by a default one instead.
 */
#include "game/companions/red_panda_state.h"

#include <algorithm>
#include <cmath>
#include <string_view>

#include "game/base/numbers.h"

namespace qwib {
namespace {

// The strings are the keys of the saved record; a field without a row here is neither read nor
// written.
constexpr FieldSpec<RedPandaState> kRedPandaFields[] = {
    field<&RedPandaState::name>("name"),
    field<&RedPandaState::named>("named"),
    field<&RedPandaState::introSeen>("introSeen"),
    field<&RedPandaState::tier>("tier"),
    field<&RedPandaState::mode>("mode"),
    field<&RedPandaState::x>("x"),
    field<&RedPandaState::y>("y"),
    field<&RedPandaState::facingRight>("facingRight"),
    field<&RedPandaState::action>("action"),
    field<&RedPandaState::actionTimer>("actionTimer"),
    field<&RedPandaState::petTimer>("petTimer"),
    field<&RedPandaState::playTimer>("playTimer"),
};

constexpr std::string_view kActions[] = {"idle", "idle2", "walk", "attack", "sleep", "play"};
constexpr size_t kMaxNameLength = 12;

bool isBlank(unsigned char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

}  // namespace

bool readValue(const Json& in, RedPandaState& out) { return readRecord<RedPandaState>(in, out, kRedPandaFields); }
Json toJson(const RedPandaState& value) { return writeRecord<RedPandaState>(value, kRedPandaFields); }
void writeJsonText(JsonTextWriter& w, const RedPandaState& value) { writeRecordText<RedPandaState>(w, value, kRedPandaFields); }

RedPandaState createDefaultRedPandaState(int tier) {
  RedPandaState panda;
  panda.tier = tier;
  return panda;
}

std::string normalizeRedPandaName(const std::string& name) {
  std::string collapsed;
  bool pendingBlank = false;
  for (unsigned char c : name) {
    if (isBlank(c)) {
      // Blanks before the first character leave this false and vanish. A blank is written only
      // when another character follows, so "  Mi   mi " gives "Mi mi".
      pendingBlank = !collapsed.empty();
      continue;
    }
    if (pendingBlank) collapsed += ' ';
    pendingBlank = false;
    collapsed += static_cast<char>(c);
  }
  // Cut after 12 characters (code points), never inside one.
  size_t chars = 0, end = 0;
  // Each round takes a lead byte and its continuation bytes (10xxxxxx), so a two-byte "é" counts
  // once.
  while (end < collapsed.size() && chars < kMaxNameLength) {
    ++end;
    while (end < collapsed.size() && (static_cast<unsigned char>(collapsed[end]) & 0xC0) == 0x80) ++end;
    ++chars;
  }
  // The cut can fall just after a blank: "abcdefghijk lm" is cut to 11 letters and a blank, which
  // is then trimmed.
  collapsed.resize(end);
  while (!collapsed.empty() && collapsed.back() == ' ') collapsed.pop_back();
  return collapsed.empty() ? std::string(RED_PANDA_DEFAULT_NAME) : collapsed;
}

int redPandaTierForNestTier(double nestTier) { return static_cast<int>(clampNumber(finiteOr(nestTier, 0) + 1, 1, 4)); }

void ensureRedPandaState(RedPandaState& panda, bool recordMissing, double savedNestTier, int nestManagerTier) {
  const double savedTier = std::floor(finiteOr(savedNestTier, 0));
  // A saved tier of 2.7 counts as 2; with a live tier of 1 the panda gets tier 3.
  const int tier = redPandaTierForNestTier(std::max(savedTier, static_cast<double>(nestManagerTier)));
  const std::span<const FieldSpec<RedPandaState>> fields(kRedPandaFields);
  if (recordMissing) {
    panda = createDefaultRedPandaState(tier);
    return;
  }
  panda.name = normalizeRedPandaName(panda.name);
  if (panda.mode != "assist") panda.mode = "chill";
  if (!std::isfinite(panda.x) || panda.x < 0) panda.x = RED_PANDA_ROOM_X;
  if (!std::isfinite(panda.y) || panda.y < 0) panda.y = RED_PANDA_ROOM_Y;
  if (isMissing(panda, fields, "facingRight")) panda.facingRight = true;
  if (!panda.introSeen) {
    panda.action = "sleep";
  } else if (std::find(std::begin(kActions), std::end(kActions), panda.action) == std::end(kActions)) {
    panda.action = "idle";
  }
  panda.actionTimer = atLeastZero(panda.actionTimer);
  panda.petTimer = atLeastZero(panda.petTimer);
  panda.playTimer = atLeastZero(panda.playTimer);
  panda.tier = tier;
  // Must come after the facingRight test, which relies on the missing-key marks.
  panda.keys.clearMissing();
}

}  // namespace qwib
