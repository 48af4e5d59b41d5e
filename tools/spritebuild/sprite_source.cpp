/*
 * Turns the text of a sprite source into a SpriteSource: sheets with their ordered steps, named
 * parts and sheet sets. Parser::run takes one directive per line and hands it to the matching
 * method; part and tile then call rows, which eats the pixel lines that follow. Sheet-bound
 * directives apply to the latest sheet, and keys must be defined before the rows that use them.
 * The first fault ends the parse with a SourceError giving file and line.
 */
#include "tools/spritebuild/sprite_source.h"

#include <cctype>
#include <set>

#include "tools/spritebuild/text_lines.h"

namespace qwib::spritebuild {

// The first character must be a letter, so "x2" passes and "2x" does not.
bool isTileName(std::string_view name) {
  if (name.empty() || !std::islower(static_cast<unsigned char>(name[0]))) return false;
  for (char c : name) {
    if (!std::islower(static_cast<unsigned char>(c)) && !std::isdigit(static_cast<unsigned char>(c)) && c != '_') {
      return false;
    }
  }
  return true;
}

namespace {

constexpr int kMaxSheetSide = 4096;

// Works through the lines with one cursor, pos_, shared by run and rows. An instance serves for a
// single run, because run moves the result out. The file name and the palette are held by view and
// reference, so both must outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, std::string_view file, const Palette& palette)
      : lines_(splitLines(text)), file_(file), palette_(palette) {
    out_.file = std::string(file);
  }

  SpriteSource run() {
    while (pos_ < lines_.size()) {
      // The cursor moves on before the directive is handled, so rows starts at the line after the
      // header.
      const TextLine& line = lines_[pos_++];
      std::string_view body = line.text;
      std::string note;
      // The note is cut off before the words are split, so its words never count as arguments:
      // "tile oak 0 0 8 8 -- big tree" has six words and the note "big tree". Only tile and region
      // keep it.
      if (const size_t cut = body.find(" -- "); cut != std::string_view::npos) {
        note = std::string(trim(body.substr(cut + 4)));
        body = body.substr(0, cut);
      }
      const std::vector<std::string_view> w = splitWords(body);
      if (w.empty() || w[0][0] == '#') continue;
      const std::string_view cmd = w[0];
      if (cmd == "sheet") {
        sheet(line, w);
      } else if (cmd == "atlas") {
        atlas(line);
      } else if (cmd == "key") {
        key(line, w);
      } else if (cmd == "part") {
        part(line, w);
      } else if (cmd == "tile" || cmd == "region") {
        tile(line, w, std::move(note), cmd == "region");
      } else if (cmd == "generate") {
        generate(line, w);
      } else if (cmd == "sheets") {
        sheetSet(line, w);
      } else {
        fail(line, "unknown directive \"" + std::string(cmd) + "\"");
      }
    }
    return std::move(out_);
  }

 private:
  [[noreturn]] void fail(const TextLine& line, const std::string& message) const {
    throw SourceError(file_, line.number, message);
  }

  static std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
  }

  int number(const TextLine& line, std::string_view word, const char* what, int min, int max) const {
    int v = 0;
    if (!parseInt(word, v)) fail(line, std::string(what) + " \"" + std::string(word) + "\" is not a whole number");
    if (v < min || v > max) {
      fail(line, std::string(what) + " " + std::to_string(v) + " is outside " + std::to_string(min) + ".." +
                     std::to_string(max));
    }
    return v;
  }

  // Gives the sheet that a directive belongs to, the last one pushed. The reference holds only
  // until the next sheet is added, as push_back may move the elements.
  SheetSource& current(const TextLine& line) {
    if (out_.sheets.empty()) fail(line, "no sheet yet: start with \"sheet <file.png> <width> <height>\"");
    return out_.sheets.back();
  }

  void sheet(const TextLine& line, const std::vector<std::string_view>& w) {
    if (w.size() != 4) fail(line, "expected \"sheet <file.png> <width> <height>\"");
    const std::string_view path = w[1];
    // The length test demands at least one character before ".png". Any ".." is refused, even
    // inside a name such as "a..b.png", and so are backslashes.
    if (path.size() < 5 || path.substr(path.size() - 4) != ".png" || path[0] == '/' ||
        path.find("..") != std::string_view::npos || path.find('\\') != std::string_view::npos) {
      fail(line, "sheet path \"" + std::string(path) + "\" must be a relative path ending in .png");
    }
    SheetSource s;
    s.path = std::string(path);
    s.width = number(line, w[2], "sheet width", 1, kMaxSheetSide);
    s.height = number(line, w[3], "sheet height", 1, kMaxSheetSide);
    s.line = line.number;
    out_.sheets.push_back(std::move(s));
  }

  void atlas(const TextLine& line) {
    SheetSource& s = current(line);
    // Works on the raw line instead of the split words, so the name may contain spaces. 5 is the
    // length of "atlas"; one pair of surrounding quotes is dropped.
    std::string_view name = trim(trim(line.text).substr(5));
    if (name.size() >= 2 && name.front() == '"' && name.back() == '"') name = name.substr(1, name.size() - 2);
    if (name.empty()) fail(line, "expected \"atlas <sheet name>\"");
    s.atlasName = std::string(name);
  }

  void key(const TextLine& line, const std::vector<std::string_view>& w) {
    if (w.size() != 3 || w[1].size() != 1) fail(line, "expected \"key <one character> <palette colour>\"");
    const char c = w[1][0];
    if (c == '.') fail(line, "'.' is always transparent and cannot be a key");
    if (!palette_.has(w[2])) fail(line, "no palette colour \"" + std::string(w[2]) + "\"");
    // Keys belong to the whole source and carry over from sheet to sheet, so a character cannot be
    // given a second colour later on.
    if (!keys_.emplace(c, palette_[w[2]]).second) fail(line, std::string("key '") + c + "' is defined twice");
  }

  // Reads exactly height lines as pixels and leaves the cursor behind them. Nothing is skipped
  // here: a line starting with '#' is a pixel row if '#' is a key, and a blank line fails the
  // width test. Running out of lines is reported at the header, a bad row at its own line.
  Image rows(const TextLine& header, const std::string& what, int width, int height) {
    Image img(width, height);
    for (int y = 0; y < height; ++y) {
      if (pos_ >= lines_.size()) {
        fail(header, what + " needs " + std::to_string(height) + " rows, the file ends after " + std::to_string(y));
      }
      const TextLine& row = lines_[pos_++];
      if (static_cast<int>(row.text.size()) != width) {
        fail(row, "row " + std::to_string(y + 1) + " of " + what + " has " + std::to_string(row.text.size()) +
                      " pixels, expected " + std::to_string(width));
      }
      for (int x = 0; x < width; ++x) {
        const char c = row.text[x];
        // A new Image is fully transparent, so '.' needs no write.
        if (c == '.') continue;
        const auto it = keys_.find(c);
        if (it == keys_.end()) {
          fail(row, std::string("unknown pixel key '") + c + "' in row " + std::to_string(y + 1) + " of " + what);
        }
        img.set(x, y, it->second);
      }
    }
    return img;
  }

  void part(const TextLine& line, const std::vector<std::string_view>& w) {
    if (w.size() != 4) fail(line, "expected \"part <name> <width> <height>\"");
    if (!isTileName(w[1]))
      fail(line, "part name \"" + std::string(w[1]) + "\" must be lower case letters, digits and _");
    const int width = number(line, w[2], "part width", 1, kMaxSheetSide);
    const int height = number(line, w[3], "part height", 1, kMaxSheetSide);
    const std::string name(w[1]);
    // Part names are checked only against other parts, so a part and a tile may share a name.
    if (out_.parts.count(name)) fail(line, "part \"" + name + "\" is defined twice");
    out_.parts.emplace(name, rows(line, "part \"" + name + "\"", width, height));
  }

  void tile(const TextLine& line, const std::vector<std::string_view>& w, std::string note, bool region) {
    SheetSource& s = current(line);
    // Six words are the directive with its name and rectangle, and each option adds a pair. That
    // is why only 8 and 10 are also allowed, and why w[i + 1] below exists. An option given twice
    // takes the later value.
    if (w.size() != 6 && w.size() != 8 && w.size() != 10) {
      fail(line, std::string("expected \"") + (region ? "region" : "tile") +
                     " <name> <x> <y> <width> <height> [frames <n>] [ms <duration>]\"");
    }
    TileSource t;
    t.name = std::string(w[1]);
    if (!isTileName(t.name)) fail(line, "tile name \"" + t.name + "\" must be lower case letters, digits and _");
    // names_ spans all sheets of the source, and tiles and regions share it.
    if (!names_.insert(t.name).second) fail(line, "tile \"" + t.name + "\" is defined twice");
    t.x = number(line, w[2], "x", 0, kMaxSheetSide);
    t.y = number(line, w[3], "y", 0, kMaxSheetSide);
    t.w = number(line, w[4], "width", 1, kMaxSheetSide);
    t.h = number(line, w[5], "height", 1, kMaxSheetSide);
    for (size_t i = 6; i < w.size(); i += 2) {
      if (w[i] == "frames") {
        t.frames = number(line, w[i + 1], "frames", 1, 256);
      } else if (w[i] == "ms") {
        t.ms = number(line, w[i + 1], "ms", 1, 60000);
      } else {
        fail(line, "unknown option \"" + std::string(w[i]) + "\" (frames, ms)");
      }
    }
    t.note = std::move(note);
    t.region = region;
    t.line = line.number;
    // Frames lie side by side to the right of x: x 8, width 16 and 4 frames reach column 72, so
    // the sheet must be at least 72 wide. The limits on each number keep the product well within
    // int.
    if (t.x + t.w * t.frames > s.width || t.y + t.h > s.height) {
      fail(line, "tile \"" + t.name + "\" reaches outside its " + std::to_string(s.width) + " x " +
                     std::to_string(s.height) + " sheet");
    }
    // A tile's frames are read as one wide picture, so 4 frames of width 16 need rows of 64
    // characters. A region has no rows; the next line is read as a directive again.
    if (!region) t.pixels = rows(line, "tile \"" + t.name + "\"", t.w * t.frames, t.h);
    s.steps.emplace_back(std::move(t));
  }

  // Checks only that a generator is named; the name and its arguments are stored as plain words.
  // The step joins the same list as the tiles, which keeps the order of the source.
  void generate(const TextLine& line, const std::vector<std::string_view>& w) {
    SheetSource& s = current(line);
    if (w.size() < 2) fail(line, "expected \"generate <generator> [arguments]\"");
    GenerateStep g;
    g.generator = std::string(w[1]);
    for (size_t i = 2; i < w.size(); ++i) g.args.emplace_back(w[i]);
    g.line = line.number;
    s.steps.emplace_back(std::move(g));
  }

  // Needs no sheet before it, unlike generate, because the set is stored on the source itself.
  void sheetSet(const TextLine& line, const std::vector<std::string_view>& w) {
    if (w.size() < 2) fail(line, "expected \"sheets <set> [arguments]\"");
    SheetSetStep g;
    g.set = std::string(w[1]);
    for (size_t i = 2; i < w.size(); ++i) g.args.emplace_back(w[i]);
    g.line = line.number;
    out_.sheetSets.push_back(std::move(g));
  }

  std::vector<TextLine> lines_;
  size_t pos_ = 0;
  std::string_view file_;
  const Palette& palette_;
  std::map<char, Rgba> keys_;
  std::set<std::string> names_;
  SpriteSource out_;
};

}  // namespace

SpriteSource parseSpriteSource(std::string_view text, std::string_view fileName, const Palette& palette) {
  return Parser(text, fileName, palette).run();
}

}  // namespace qwib::spritebuild
