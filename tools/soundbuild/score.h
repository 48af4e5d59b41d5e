#pragma once
// A chiptune score: a tempo and voices (pulse at 12.5/25/50 % duty, triangle, noise),
// each with a level, an envelope, optional filters and a line of notes. The text format is described in
// assets/sounds/README.md.
#include <string>
#include <vector>

namespace soundbuild {

enum class Wave { Pulse12, Pulse25, Pulse50, Triangle, Noise };

struct Note {
  double startHz = 0;  // 0: a rest
  double endHz = 0;    // a glide's end; equals startHz when steady
  double beats = 1;
};

struct Voice {
  Wave wave = Wave::Pulse50;
  double level = 0.3;
  double attackMs = 2, decayMs = 60, sustain = 0.6, releaseMs = 40;
  double lowpassHz = 0, highpassHz = 0;  // 0: unfiltered
  std::vector<Note> notes;
};

struct Score {
  double tempo = 120;  // beats per minute
  bool loop = false;   // music: both ends at zero level so a seek back to 0 joins cleanly
  std::vector<Voice> voices;
};

// Thrown with "file:line: message".
struct ScoreError {
  std::string message;
};

Score parseScore(const std::string& text, const std::string& fileName);
// "A4" -> 440; "C#5", "Bb3"; 0 for an unknown name.
double noteHz(const std::string& name);

}  // namespace soundbuild
