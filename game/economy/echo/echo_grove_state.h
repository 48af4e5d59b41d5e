#pragma once
// `state.echoGrove`: the echo field's record (every echo popcorn ever earned) and
// its migration to version 2, which retired six echo nodes and pays their price
// back once.
#include <functional>
#include <optional>
#include <string_view>

#include "game/base/decimal.h"
#include "game/base/json.h"
#include "game/base/state_record.h"
#include "game/economy/resources_state.h"

namespace qwib {

inline constexpr double ECHO_GROVE_VERSION = 2;

struct EchoGroveState {
  double version = ECHO_GROVE_VERSION;
  Json lifetimeEarned = 0;  // stored amount; spending echo popcorn does not lower it
  RecordKeys keys;
};

bool readValue(const Json& in, EchoGroveState& out);
Json toJson(const EchoGroveState& value);
void writeJsonText(JsonTextWriter& w, const EchoGroveState& value);

struct RetiredEchoNode {
  const char* id;
  double price;  // echo popcorn
};
inline constexpr RetiredEchoNode kRetiredEchoNodes[] = {
    {"d_archivist_echo_refrain", 4000},       {"d_archivist_echo_saved_song", 35000},
    {"d_archivist_echo_voices", 300000},      {"d_archivist_echo_harmony", 3000000},
    {"d_archivist_echo_festival", 35000000},  {"d_archivist_echo_last_verse", 160000000},
};

// An absent record, or one whose version is absent, not a number or below 2.
// A later version is left as it is.
bool echoGroveNeedsMigration(const std::optional<EchoGroveState>& grove);

// What the migration reads and changes besides the record: the echo popcorn held
// and the sunflower levels (removeNode erases an id and answers whether it was owned).
struct EchoGroveKeys {
  Json& echoPopcorn;
  std::function<bool(std::string_view id)> removeNode;
};

// Normalises the record in place (creating it when absent); true when the
// migration ran, which asks for a save. A second call changes nothing.
bool ensureEchoGroveState(std::optional<EchoGroveState>& grove, const EchoGroveKeys& with);

// lifetimeEarned as an amount (0 when the record is absent).
Decimal echoLifetimeEarned(const std::optional<EchoGroveState>& grove);

}  // namespace qwib
