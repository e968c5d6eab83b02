// Music loops: bright major keys, simple progressions, soft timbres (marimba, electric piano,
// bells, round bass) so they sit under the effects for a whole level without tiring the ear.
//
// Notation: melodies are written one token per step, whitespace apart; "-" holds the note
// before, "." is a rest, "|" marks a bar and is skipped. Drum patterns are one character per
// sixteenth ("x" hit, "." none) and repeat every bar.
#include <functional>
#include <sstream>

#include "tools/synth/instruments.h"
#include "tools/synth/sounds.h"

namespace synth {
namespace {

using Voice = std::function<Buffer(double hz, double held)>;

struct Song {
  double bpm;
  int bars;
  size_t Length() const { return Samples(bars * 4 * 60.0 / bpm); }
  // Start of sixteenth `step`, in samples from the loop's start.
  size_t At(double step) const { return Samples(step * 15.0 / bpm); }
  double StepSeconds() const { return 15.0 / bpm; }
};

struct Chord {
  int root;  // MIDI note in octave 3
  bool minor;
  int Third() const { return root + (minor ? 3 : 4); }
  int Fifth() const { return root + 7; }
};

Chord ParseChord(const std::string& name) {
  std::string n = name;
  const bool minor = n.size() > 1 && n.back() == 'm';
  if (minor) n.pop_back();
  return Chord{NoteNumber(n + "3"), minor};
}

std::vector<Chord> Chords(const std::string& text) {
  std::istringstream in(text);
  std::vector<Chord> out;
  for (std::string c; in >> c;) out.push_back(ParseChord(c));
  return out;
}

// Plays a melody line, `stepsPerToken` sixteenths per token, into `out` (wrapping).
void Melody(Buffer& out, const Song& song, const std::string& tokens, double stepsPerToken, const Voice& voice,
            float gain) {
  std::istringstream in(tokens);
  std::vector<std::string> steps;
  for (std::string t; in >> t;)
    if (t != "|") steps.push_back(t);
  for (size_t i = 0; i < steps.size(); ++i) {
    const int note = NoteNumber(steps[i]);
    if (note < 0) continue;
    size_t len = 1;
    while (i + len < steps.size() && steps[i + len] == "-") ++len;
    const double held = len * stepsPerToken * song.StepSeconds() * 0.9;
    MixInto(out, voice(MidiHz(note), held), song.At(i * stepsPerToken), gain, Overflow::Wrap);
  }
}

void Drums(Buffer& out, const Song& song, const std::string& pattern, const std::function<Buffer()>& hit, float gain) {
  for (int bar = 0; bar < song.bars; ++bar)
    for (size_t s = 0; s < pattern.size(); ++s)
      if (pattern[s] == 'x') MixInto(out, hit(), song.At(bar * 16.0 + s), gain, Overflow::Wrap);
}

// A feedback echo run round the loop until it settles, so the echoes of the last bar land in
// the first one exactly as they would on the next pass.
void LoopEcho(Buffer& b, double delaySeconds, float feedback, float mix) {
  const size_t n = b.size(), d = Samples(delaySeconds);
  if (n == 0 || d == 0 || d >= n) return;
  const Buffer dry = b;
  Buffer wet(n, 0.0f);
  for (int pass = 0; pass < 8; ++pass)
    for (size_t i = 0; i < n; ++i) wet[i] = dry[(i + n - d) % n] + feedback * wet[(i + n - d) % n];
  for (size_t i = 0; i < n; ++i) b[i] = dry[i] + mix * wet[i];
}

void Add(Buffer& master, const Buffer& bus, float gain) {
  for (size_t i = 0; i < master.size(); ++i) master[i] += gain * bus[i];
}

Voice MarimbaVoice() {
  return [](double hz, double) { return Marimba(hz); };
}
Voice BellVoice() {
  return [](double hz, double) { return Bell(hz); };
}

// Root on the given sixteenths of every bar, an octave up on the off-beats marked 'o'.
void BassLine(Buffer& out, const Song& song, const std::vector<Chord>& chords, const std::string& pattern, float gain) {
  for (int bar = 0; bar < song.bars; ++bar) {
    const Chord& c = chords[bar % chords.size()];
    for (size_t s = 0; s < pattern.size(); ++s) {
      if (pattern[s] != 'x' && pattern[s] != 'o' && pattern[s] != '5') continue;
      const int note = c.root - 12 + (pattern[s] == 'o' ? 12 : pattern[s] == '5' ? 7 : 0);
      MixInto(out, Bass(MidiHz(note), song.StepSeconds() * 1.6), song.At(bar * 16.0 + s), gain, Overflow::Wrap);
    }
  }
}

// Held chords, one per bar, in close voicing around middle C.
void ChordPad(Buffer& out, const Song& song, const std::vector<Chord>& chords, const Voice& voice, float gain,
              double everySteps = 16, double heldSteps = 15) {
  for (int bar = 0; bar < song.bars; ++bar) {
    const Chord& c = chords[bar % chords.size()];
    for (double s = 0; s < 16; s += everySteps)
      for (int note : {c.root + 12, c.Third() + 12, c.Fifth() + 12})
        MixInto(out, voice(MidiHz(note > 67 ? note - 12 : note), heldSteps * song.StepSeconds()),
                song.At(bar * 16.0 + s), gain, Overflow::Wrap);
  }
}

}  // namespace

Buffer MenuLoop() {
  // Unhurried: marimba tune over electric-piano chords, C–Am–F–G, shaker for pulse.
  const Song song{96, 4};
  const auto chords = Chords("C Am F G");
  Rng rng(0x3E4E);
  Buffer master(song.Length(), 0.0f), lead(song.Length(), 0.0f);
  ChordPad(master, song, chords, EPiano, 0.22f, 8, 7);
  BassLine(master, song, chords, "x.......x.....5.", 0.5f);
  Melody(lead, song,
         "E5 G5 C6 G5 A5 G5 E5 - | C5 E5 A5 E5 G5 E5 C5 - | A4 C5 F5 A5 G5 F5 E5 D5 | D5 - G5 - B4 - D5 .", 2,
         MarimbaVoice(), 0.5f);
  LoopEcho(lead, 0.75 * 60 / song.bpm, 0.3f, 0.25f);
  Add(master, lead, 1.0f);
  Drums(master, song, "..x...x...x...x.", [&] { return Shaker(rng); }, 0.6f);
  Drums(master, song, "x.......x.......", [] { return Kick(0.5); }, 0.5f);
  return master;
}

Buffer GameLoop1() {
  // Upbeat: plucky lead, bouncing bass and a full kit, F–C–Dm–Bb.
  const Song song{128, 8};
  const auto chords = Chords("F C Dm Bb F C Bb C");
  Rng rng(0x6A3E1);
  Buffer master(song.Length(), 0.0f), lead(song.Length(), 0.0f);
  ChordPad(master, song, chords, Pad, 0.35f);
  ChordPad(master, song, chords, EPiano, 0.12f, 4, 2);
  BassLine(master, song, chords, "x..o..x.x..o..5.", 0.55f);
  Melody(lead, song,
         "A4 . C5 A4 F5 . E5 C5 | E5 . G5 E5 D5 C5 D5 . | D5 . F5 D5 A5 . G5 F5 | F5 . D5 . Bb4 C5 D5 . |"
         "A4 . C5 A4 F5 . G5 A5 | G5 . E5 C5 G5 . E5 C5 | D5 F5 Bb5 F5 D5 . C5 Bb4 | C5 - E5 - G5 . . .",
         2, [](double hz, double held) { return Pluck(hz, held); }, 0.8f);
  LoopEcho(lead, 0.75 * 60 / song.bpm, 0.25f, 0.2f);
  Add(master, lead, 1.0f);
  Drums(master, song, "x.......x.......", [] { return Kick(); }, 0.8f);
  Drums(master, song, "....x.......x...", [&] { return Snare(rng); }, 0.5f);
  Drums(master, song, "x.x.x.x.x.x.x.xx", [&] { return Hat(rng, false); }, 0.5f);
  Drums(master, song, "...............x", [&] { return Clap(rng); }, 0.25f);
  return master;
}

Buffer GameLoop2() {
  // Bouncier and brighter: bells and marimba trading, syncopated bass, G–Em–C–D.
  const Song song{140, 8};
  const auto chords = Chords("G Em C D G Bm C D");
  Rng rng(0x6A3E2);
  Buffer master(song.Length(), 0.0f), lead(song.Length(), 0.0f);
  ChordPad(master, song, chords, EPiano, 0.16f, 4, 3);
  BassLine(master, song, chords, "x..x..x...x.o...", 0.55f);
  Melody(lead, song,
         "B4 . D5 G5 . D5 B4 . | E5 . G5 B5 . G5 E5 . | C5 E5 G5 . E5 . C5 D5 | D5 . F#5 A5 . F#5 D5 . |"
         "G5 . B5 . A5 G5 D5 . | F#5 . D5 . B4 D5 F#5 . | E5 . G5 . E5 D5 C5 . | D5 - A4 - F#4 A4 D5 .",
         2, BellVoice(), 0.55f);
  Melody(lead, song,
         ". . . . . . . . | . . . . . . . . | . . . . . . . . | . . . . . . . . |"
         "D5 . G5 . . . B4 . | . . F#5 . . . D5 . | . . C5 . . . G4 . | A4 . . . D5 . . .",
         2, MarimbaVoice(), 0.35f);
  LoopEcho(lead, 0.5 * 60 / song.bpm, 0.25f, 0.2f);
  Add(master, lead, 1.0f);
  Drums(master, song, "x.....x...x.....", [] { return Kick(); }, 0.75f);
  Drums(master, song, "....x.......x...", [&] { return Clap(rng); }, 0.45f);
  Drums(master, song, "..x...x...x...x.", [&] { return Hat(rng, false); }, 0.55f);
  Drums(master, song, "..............x.", [&] { return Hat(rng, true); }, 0.3f);
  return master;
}

Buffer TensionLoop() {
  // Suspense, but still playful: A minor, a pulsing eighth-note bass, ticking hats, a bell
  // motif climbing each bar, and a dominant E major to lean back into the top.
  const Song song{120, 4};
  const auto chords = Chords("Am F Dm E");
  Rng rng(0x7E45);
  Buffer master(song.Length(), 0.0f), lead(song.Length(), 0.0f);
  BassLine(master, song, chords, "x.x.x.x.x.x.x.x.", 0.5f);
  ChordPad(master, song, chords, Pad, 0.4f);
  // Pizzicato-like arpeggio of each chord in sixteenths.
  for (int bar = 0; bar < song.bars; ++bar) {
    const Chord& c = chords[bar];
    const int tones[4] = {c.root + 12, c.Third() + 12, c.Fifth() + 12, c.Third() + 12};
    for (int s = 0; s < 16; ++s)
      MixInto(master, Pluck(MidiHz(tones[s % 4] + 12), song.StepSeconds() * 0.5), song.At(bar * 16.0 + s),
              s % 4 == 0 ? 0.35f : 0.22f, Overflow::Wrap);
  }
  Melody(lead, song, "A4 . . C5 . . E5 . | F5 . . E5 . . C5 . | D5 . . F5 . . A5 . | G#5 . . B5 . E5 . .", 2,
         BellVoice(), 0.45f);
  LoopEcho(lead, 0.75 * 60 / song.bpm, 0.3f, 0.25f);
  Add(master, lead, 1.0f);
  Drums(master, song, "x.......x.......", [] { return Kick(0.8); }, 0.6f);
  Drums(master, song, "xxxxxxxxxxxxxxxx", [&] { return Hat(rng, false); }, 0.35f);
  Drums(master, song, "....x.......x...", [&] { return Snare(rng); }, 0.3f);
  return master;
}

}  // namespace synth
