#include "game/economy/echo/echo_grove_state.h"

#include <cmath>

#include "game/base/amounts.h"
#include "game/base/js_text.h"

namespace qwib {
namespace {

constexpr FieldSpec<EchoGroveState> kEchoGroveFields[] = {
    field<&EchoGroveState::version>("version"),
    amountField<&EchoGroveState::lifetimeEarned>("lifetimeEarned"),
};

bool groveFieldMissing(const EchoGroveState& grove, std::string_view name) {
  return isMissing(grove, std::span<const FieldSpec<EchoGroveState>>(kEchoGroveFields), name);
}

// A finite number, or a text that reads as a number (a big total is kept as a text).
bool usableAmount(const Json& value) {
  if (value.is_number()) return std::isfinite(value.get<double>());
  return value.is_string() && !std::isnan(js::stringToNumber(value.get<std::string>()));
}

// A stored amount of at least 0; an unusable one is `fallback`.
Json groveAmount(const Json& value, const Json& fallback) {
  const Decimal amount = usableAmount(value) ? readAmount(value) : usableAmount(fallback) ? readAmount(fallback) : 0;
  return toStoredAmount(Decimal::max(Decimal(0), amount));
}

}  // namespace

bool readValue(const Json& in, EchoGroveState& out) { return readRecord<EchoGroveState>(in, out, kEchoGroveFields); }
Json toJson(const EchoGroveState& value) { return writeRecord<EchoGroveState>(value, kEchoGroveFields); }
void writeJsonText(JsonTextWriter& w, const EchoGroveState& value) {
  writeRecordText<EchoGroveState>(w, value, kEchoGroveFields);
}

bool echoGroveNeedsMigration(const std::optional<EchoGroveState>& grove) {
  if (!grove) return true;
  // A version of the wrong type was read as missing; the default stands in its place.
  if (groveFieldMissing(*grove, "version")) return true;
  return !(grove->version >= ECHO_GROVE_VERSION);
}

bool ensureEchoGroveState(std::optional<EchoGroveState>& grove, const EchoGroveKeys& with) {
  const bool migrate = echoGroveNeedsMigration(grove);
  const bool created = !grove;
  if (created) grove.emplace();
  EchoGroveState& g = *grove;
  const bool earnedMissing = created || groveFieldMissing(g, "lifetimeEarned");
  // Before version 2 the held echo popcorn stood for what had been earned; so it does
  // for an unreadable total.
  g.lifetimeEarned = earnedMissing ? groveAmount(with.echoPopcorn, Json(0)) : groveAmount(g.lifetimeEarned, with.echoPopcorn);
  if (migrate) {
    Decimal refund = 0;
    for (const RetiredEchoNode& node : kRetiredEchoNodes)
      if (with.removeNode && with.removeNode(node.id)) refund = refund + Decimal(node.price);
    if (refund > Decimal(0)) with.echoPopcorn = toStoredAmount(readAmount(with.echoPopcorn) + refund);
    g.version = ECHO_GROVE_VERSION;
  }
  g.keys.clearMissing();
  return migrate;
}

Decimal echoLifetimeEarned(const std::optional<EchoGroveState>& grove) {
  return grove ? readAmount(grove->lifetimeEarned) : Decimal(0);
}

}  // namespace qwib
