// Generates every sound of the game into a folder (assets/sounds/ by default) as 22.05 kHz
// mono 16-bit WAV. The output depends on nothing but this code: run it again and the files
// come out byte for byte the same.
//
//   synth [output-folder]
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/synth/sounds.h"

namespace {

struct Entry {
  const char* name;
  synth::Buffer (*make)();
  bool loop = false;
};

const Entry kSounds[] = {
    {"jump", synth::Jump},
    {"land", synth::Land},
    {"glass_break", synth::GlassBreak},
    {"crack", synth::Crack},
    {"crack_2", synth::CandySnap2},
    {"crack_3", synth::CandySnap3},
    {"crack_fail", synth::CrackFail},
    {"shot", synth::Shot},
    {"hit", synth::Hit},
    {"pop", synth::Pop},
    {"coin", synth::Coin},
    {"button_click", synth::ButtonClick},
    {"tick", synth::Tick},
    {"whistle", synth::Whistle},
    {"chant", synth::Chant},
    {"win", synth::Win},
    {"lose", synth::Lose},
    {"laughter", synth::Laughter},
    {"confetti", synth::Confetti},
    {"cash_drop", synth::CashDrop},
    {"menu_loop", synth::MenuLoop, true},
    {"game_loop_1", synth::GameLoop1, true},
    {"game_loop_2", synth::GameLoop2, true},
    {"tension_loop", synth::TensionLoop, true},
};

}  // namespace

int main(int argc, char** argv) {
  const std::filesystem::path out = argc > 1 ? argv[1] : "assets/sounds";
  std::error_code ec;
  std::filesystem::create_directories(out, ec);
  int failures = 0;
  for (const Entry& e : kSounds) {
    synth::Buffer b = e.make();
    synth::Finish(b, e.loop);
    const synth::Levels l = synth::Measure(b);
    const auto file = (out / (std::string(e.name) + ".wav")).string();
    if (l.peak >= 1.0 || !synth::WriteWav16(file, b)) {
      std::fprintf(stderr, "synth: %s: %s\n", file.c_str(), l.peak >= 1.0 ? "clips" : "cannot write");
      ++failures;
      continue;
    }
    std::printf("%-14s %6.2f s  peak %5.1f dBFS  mean %+.5f\n", e.name, static_cast<double>(b.size()) / synth::kRate,
                20 * std::log10(l.peak), l.mean);
  }
  return failures ? 1 : 0;
}
