/*
 * Turns the text of a score into a Score, one line at a time. The first word of a line picks its
 * meaning, and a "|" line adds its notes to the voice declared last, so a voice has to come before
 * its notes. Numbers go through one strict reader and pitches through noteHz, which signals a bad
 * name with 0. Other errors leave as a ScoreError holding file and line, so a caller gets a
 * complete score or none.
 */
#include "tools/soundbuild/score.h"

#include <cctype>
#include <cmath>
#include <sstream>

namespace soundbuild {

namespace {

[[noreturn]] void fail(const std::string& file, int line, const std::string& message) {
  throw ScoreError{file + ":" + std::to_string(line) + ": " + message};
}

// The whole text must be a finite number: "1.5x" fails because stod stops after three characters,
// and "inf" and "nan" fail the finite test. On false, out may already be overwritten.
bool parseNumber(const std::string& text, double& out) {
  try {
    size_t used = 0;
    out = std::stod(text, &used);
    return used == text.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

Wave parseWave(const std::string& name, const std::string& file, int line) {
  if (name == "pulse12") return Wave::Pulse12;
  if (name == "pulse25") return Wave::Pulse25;
  if (name == "pulse50") return Wave::Pulse50;
  if (name == "triangle") return Wave::Triangle;
  if (name == "noise") return Wave::Noise;
  fail(file, line, "unknown wave \"" + name + "\"");
}

// "C5:1", "r:0.5", "C5>C6:0.25" (a glide).
Note parseNote(const std::string& token, const std::string& file, int line) {
  size_t colon = token.rfind(':');
  if (colon == std::string::npos) fail(file, line, "note without a length: \"" + token + "\"");
  Note n;
  if (!parseNumber(token.substr(colon + 1), n.beats) || n.beats <= 0)
    fail(file, line, "bad length in \"" + token + "\"");
  std::string pitch = token.substr(0, colon);
  // A rest keeps the frequency of 0 that a new Note starts with, but its length still counts.
  if (pitch == "r") return n;
  size_t arrow = pitch.find('>');
  n.startHz = noteHz(pitch.substr(0, arrow));
  n.endHz = arrow == std::string::npos ? n.startHz : noteHz(pitch.substr(arrow + 1));
  if (n.startHz <= 0 || n.endHz <= 0) fail(file, line, "unknown note in \"" + token + "\"");
  return n;
}

}  // namespace

// The pitch becomes a MIDI number, then a frequency relative to A4 (69, 440 Hz). "Bb3" gives 11 -
// 1 = 10 semitones, 4 * 12 + 10 = 58, so about 233.1 Hz. "Cb4" gives 59, the same as "B3".
double noteHz(const std::string& name) {
  static const int kSemis[] = {9, 11, 0, 2, 4, 5, 7};  // A B C D E F G from C
  if (name.size() < 2 || name[0] < 'A' || name[0] > 'G') return 0;
  int semi = kSemis[name[0] - 'A'];
  size_t at = 1;
  if (name[at] == '#')
    semi++, at++;
  else if (name[at] == 'b')
    semi--, at++;
  // Exactly one octave digit must remain. Testing the size first also keeps "C#" from being read
  // past its end.
  if (at + 1 != name.size() || name[at] < '0' || name[at] > '8') return 0;
  int octave = name[at] - '0';
  int midi = (octave + 1) * 12 + semi;
  return 440.0 * std::pow(2.0, (midi - 69) / 12.0);
}

Score parseScore(const std::string& text, const std::string& file) {
  Score score;
  std::istringstream in(text);
  std::string raw;
  int lineNo = 0;
  while (std::getline(in, raw)) {
    lineNo++;
    // A comment starts at a '#' that begins a word, so sharps ("F#5") stay notes.
    size_t hash = 0;
    while ((hash = raw.find('#', hash)) != std::string::npos && hash > 0 &&
           !std::isspace(static_cast<unsigned char>(raw[hash - 1])))
      hash++;
    std::string line = raw.substr(0, hash);
    std::istringstream words(line);
    std::string word;
    if (!(words >> word)) continue;
    if (word == "tempo") {
      std::string v;
      if (!(words >> v) || !parseNumber(v, score.tempo) || score.tempo <= 0 || score.tempo > 1000)
        fail(file, lineNo, "tempo needs beats per minute");
    } else if (word == "loop") {
      score.loop = true;
    } else if (word == "voice") {
      // voice WAVE LEVEL ATTACK DECAY SUSTAIN RELEASE [lowpass HZ] [highpass HZ]
      std::string wave;
      words >> wave;
      Voice v;
      v.wave = parseWave(wave, file, lineNo);
      // The order of these pointers is the order of the values on the line.
      double* fields[] = {&v.level, &v.attackMs, &v.decayMs, &v.sustain, &v.releaseMs};
      for (double* f : fields) {
        std::string value;
        if (!(words >> value) || !parseNumber(value, *f) || *f < 0)
          fail(file, lineNo, "voice needs: wave level attack decay sustain release");
      }
      if (v.level > 1 || v.sustain > 1) fail(file, lineNo, "level and sustain lie in 0..1");
      std::string filter;
      while (words >> filter) {
        // Zero means unfiltered, so the range check below refuses it: leaving the option out is
        // how to have no filter.
        double* hz = filter == "lowpass" ? &v.lowpassHz : filter == "highpass" ? &v.highpassHz : nullptr;
        std::string value;
        if (!hz) fail(file, lineNo, "unknown voice option \"" + filter + "\"");
        if (!(words >> value) || !parseNumber(value, *hz) || *hz < 20 || *hz > 10000)
          fail(file, lineNo, filter + " needs a frequency of 20..10000 Hz");
      }
      score.voices.push_back(v);
    } else if (word == "|") {
      if (score.voices.empty()) fail(file, lineNo, "notes before any voice");
      std::vector<Note> bar;
      int repeat = 1;
      std::string token;
      while (words >> token) {
        // The repeat may stand anywhere on the line and applies to all its notes: "| C5:1 r:1 *2"
        // adds four. A fraction is cut off, and the last repeat wins.
        if (token[0] == '*') {
          double r;
          if (!parseNumber(token.substr(1), r) || r < 1 || r > 64) fail(file, lineNo, "bad repeat " + token);
          repeat = static_cast<int>(r);
          continue;
        }
        bar.push_back(parseNote(token, file, lineNo));
      }
      for (int i = 0; i < repeat; ++i)
        score.voices.back().notes.insert(score.voices.back().notes.end(), bar.begin(), bar.end());
    } else {
      fail(file, lineNo, "unknown word \"" + word + "\"");
    }
  }
  if (score.voices.empty()) fail(file, lineNo, "no voices");
  return score;
}

}  // namespace soundbuild
