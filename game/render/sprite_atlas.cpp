/*
 * Turns a sprite sheet's JSON metadata into frame rectangles and tags, then picks animations out
 * of them. One decoder serves both parse entry points, which differ only in how they report
 * failure. The selectors filter frames by name or cut out a tag's index range, and both ways go
 * through one sorting helper whose key function sets the order. That helper hands out pointers
 * into the atlas; the selectors copy the frames before returning, so their results do not need the
 * atlas to stay alive.
 */
#include "game/render/sprite_atlas.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "game/base/json.h"
#include "game/base/json_nesting.h"
#include "game/base/stable_order.h"

namespace qwib {

namespace {

constexpr size_t kMaxAtlasBytes = 16u << 20;
constexpr int kMaxAtlasDepth = 32;
constexpr double kDefaultDuration = 100;

// Rounds halves away from zero, so 12.5 becomes 13. The 1e9 bound is tested first because it keeps
// the cast to int in range.
std::optional<int> wholeNumber(const Json& v) {
  if (!v.is_number()) return std::nullopt;
  const double d = v.get<double>();
  if (!std::isfinite(d) || std::abs(d) > 1e9) return std::nullopt;
  return static_cast<int>(std::lround(d));
}

std::optional<SpriteAtlas> decode(std::string_view text) {
  // Both limits are tested before readJsonText builds a tree, so an oversized or too deeply nested
  // text is turned away early.
  if (text.size() > kMaxAtlasBytes || !jsonNestingWithin(text, kMaxAtlasDepth)) return std::nullopt;
  const Json doc = readJsonText(text);
  if (doc.is_discarded() || !doc.is_object()) return std::nullopt;
  const auto frames = doc.find("frames");
  if (frames == doc.end() || !frames->is_object()) return std::nullopt;
  SpriteAtlas atlas;
  for (const auto& [name, value] : frames->items()) {
    if (!value.is_object()) continue;
    const auto rect = value.find("frame");
    if (rect == value.end() || !rect->is_object()) continue;
    // A missing key yields a null Json, which wholeNumber rejects, so a rectangle lacking one side
    // drops just that member.
    const auto x = wholeNumber(rect->value("x", Json())), y = wholeNumber(rect->value("y", Json()));
    const auto w = wholeNumber(rect->value("w", Json())), h = wholeNumber(rect->value("h", Json()));
    if (!x || !y || !w || !h) continue;
    const Json duration = value.value("duration", Json());
    const double ms =
        duration.is_number() && std::isfinite(duration.get<double>()) ? duration.get<double>() : kDefaultDuration;
    atlas.frames.push_back({name, {*x, *y, *w, *h, ms}});
  }
  const auto meta = doc.find("meta");
  // Tags are optional: an atlas without them is still valid. Their from and to are stored as
  // given; selectTagFrames fits them to the frame count.
  if (meta != doc.end() && meta->is_object()) {
    const auto tags = meta->find("frameTags");
    if (tags != meta->end() && tags->is_array()) {
      for (const Json& t : *tags) {
        if (!t.is_object()) continue;
        const Json name = t.value("name", Json());
        const auto from = wholeNumber(t.value("from", Json())), to = wholeNumber(t.value("to", Json()));
        if (!name.is_string() || !from || !to) continue;
        const Json dir = t.value("direction", Json());
        atlas.frameTags.push_back({name.get<std::string>(), *from, *to, dir.is_string() ? dir.get<std::string>() : ""});
      }
    }
  }
  return atlas;
}

// The number just before ".ase" at the end of a member name; names without one sort last.
double numberBeforeAse(const std::string& name) {
  const std::string_view suffix = ".ase";
  if (name.size() < suffix.size() || name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
    return std::numeric_limits<double>::infinity();
  }
  size_t end = name.size() - suffix.size(), start = end;
  while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
  // At most nine digits reach stod; longer runs sort last, like names with none. "Imp (Idle)
  // 12.ase" gives 12.
  if (start == end || end - start > 9) return std::numeric_limits<double>::infinity();
  return std::stod(name.substr(start, end - start));
}

// The first run of digits in a member name; names without one sort last.
double firstNumber(const std::string& name) {
  size_t start = 0;
  while (start < name.size() && !(name[start] >= '0' && name[start] <= '9')) ++start;
  if (start == name.size()) return std::numeric_limits<double>::infinity();
  size_t end = start;
  while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
  if (end - start > 9) return std::numeric_limits<double>::infinity();
  return std::stod(name.substr(start, end - start));
}

std::vector<const AtlasFrame*> sortedBy(const SpriteAtlas& atlas, double (*key)(const std::string&),
                                        const std::vector<std::string>* names) {
  std::vector<std::pair<double, const AtlasFrame*>> keyed;
  for (const AtlasFrame& f : atlas.frames) {
    if (names) {
      // any_of admits a frame once even when several names match it.
      const bool hit = std::any_of(names->begin(), names->end(),
                                   [&](const std::string& n) { return f.name.find(n) != std::string::npos; });
      if (!hit) continue;
    }
    keyed.emplace_back(key(f.name), &f);
  }
  // Equal keys, infinity included, keep the order of atlas.frames because the sort is stable.
  stableSortBy(keyed, [](const auto& a, const auto& b) { return a.first < b.first; });
  std::vector<const AtlasFrame*> out;
  for (const auto& k : keyed) out.push_back(k.second);
  return out;
}

// Folds only A to Z; other bytes must match exactly.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

}  // namespace

SpriteAtlas parseSpriteAtlas(std::string_view jsonText) {
  std::optional<SpriteAtlas> atlas = decode(jsonText);
  if (!atlas) throw SpriteAtlasError("Invalid Floor 8 sprite atlas");
  // The value sits inside a local optional, so without std::move it would be copied into the
  // result.
  return std::move(*atlas);
}

std::optional<SpriteAtlas> tryParseSpriteAtlas(std::string_view jsonText) { return decode(jsonText); }

FrameList findAtlasFrames(const SpriteAtlas& atlas, const std::vector<std::string>& names,
                          std::optional<size_t> count) {
  FrameList out;
  for (const AtlasFrame* f : sortedBy(atlas, numberBeforeAse, &names)) {
    // The limit applies after sorting, so the lowest numbers are kept; a count of 0 gives an empty
    // list.
    if (count && out.size() >= *count) break;
    out.push_back(f->frame);
  }
  return out;
}

FrameList selectAtlasFrames(const SpriteAtlas& atlas, const std::vector<std::string>& names,
                            std::optional<size_t> count) {
  FrameList out = findAtlasFrames(atlas, names, count);
  if (out.empty()) {
    std::string joined;
    for (size_t i = 0; i < names.size(); ++i) joined += (i ? " or " : "") + names[i];
    throw SpriteAtlasError("Missing Floor 8 sprite frames for " + joined);
  }
  return out;
}

FrameList selectTagFrames(const SpriteAtlas& atlas, std::string_view tagName, size_t occurrence) {
  std::vector<const AtlasTag*> matches;
  for (const AtlasTag& t : atlas.frameTags) {
    if (equalsIgnoringCase(t.name, tagName)) matches.push_back(&t);
  }
  if (matches.empty()) return {};
  // The empty check above keeps size() - 1 from wrapping. With two matches, occurrence 5 picks
  // index 1.
  const AtlasTag& tag = *matches[std::min(occurrence, matches.size() - 1)];
  const std::vector<const AtlasFrame*> ordered = sortedBy(atlas, firstNumber, nullptr);
  FrameList out;
  // from and to index the sorted list, both ends included. With four frames, 2 to 9 gives the
  // frames at 2 and 3.
  for (int i = std::max(0, tag.from); i <= tag.to && i < static_cast<int>(ordered.size()); ++i) {
    out.push_back(ordered[i]->frame);
  }
  return out;
}

}  // namespace qwib
