/*
 * Reads a markdown table into a map from tile name to sheet and source rectangle. The text is
 * taken line by line, each table row is cut at its bars into trimmed cells, and the numeric cells
 * are converted. A bad number or a repeated name throws with its line number, so no partial index
 * is returned.
 */
#include "tools/mapbuild/tile_index.h"

#include <charconv>
#include <stdexcept>
#include <vector>

namespace qwib::mapbuild {
namespace {

std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
  return s;
}

// A blank cell counts as 0. Other text must be a number from end to end, so the caller trims it
// first.
double number(std::string_view text, size_t line) {
  double v = 0;
  if (text.empty()) return 0;
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec != std::errc() || ptr != text.data() + text.size()) {
    throw std::runtime_error("tile index line " + std::to_string(line) + ": \"" + std::string(text) +
                             "\" is not a number");
  }
  return v;
}

}  // namespace

TileIndex parseTileIndex(std::string_view markdown) {
  TileIndex index;
  size_t lineNo = 0;
  while (!markdown.empty()) {
    const size_t end = markdown.find('\n');
    std::string_view line = trim(markdown.substr(0, end));
    markdown = end == std::string_view::npos ? std::string_view() : markdown.substr(end + 1);
    ++lineNo;
    if (!line.starts_with('|')) continue;
    std::vector<std::string_view> cells;
    line.remove_prefix(1);
    while (!line.empty()) {
      const size_t bar = line.find('|');
      cells.push_back(trim(line.substr(0, bar)));
      if (bar == std::string_view::npos) break;
      line.remove_prefix(bar + 1);
    }
    // Skips the heading, the dashed rule and rows with fewer than eight cells; the note after them
    // may be absent.
    if (cells.size() < 8 || cells[0] == "name" || cells[0].starts_with("---")) continue;
    TileRect rect;
    rect.sheet = std::string(cells[1]);
    rect.x = number(cells[2], lineNo);
    rect.y = number(cells[3], lineNo);
    rect.w = number(cells[4], lineNo);
    rect.h = number(cells[5], lineNo);
    // Blank means one frame here, not the 0 that number() would give.
    rect.frames = cells[6].empty() ? 1 : number(cells[6], lineNo);
    rect.ms = number(cells[7], lineNo);
    if (!index.emplace(std::string(cells[0]), rect).second) {
      throw std::runtime_error("tile index line " + std::to_string(lineNo) + ": tile \"" + std::string(cells[0]) +
                               "\" is named twice");
    }
  }
  return index;
}

}  // namespace qwib::mapbuild
