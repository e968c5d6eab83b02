// Instruments: each renders one note (or hit) into a fresh buffer that starts at the note's
// onset and holds its whole tail. Frequencies in Hz, durations (how long a note is held) in s.
#pragma once

#include "tools/synth/dsp.h"

namespace synth {

Buffer Bass(double hz, double held);        // round sine bass with a soft pluck
Buffer EPiano(double hz, double held);      // two-operator FM electric piano
Buffer Marimba(double hz);                  // wooden bar: fundamental plus a fast 4th partial
Buffer Bell(double hz);                     // glassy FM bell
Buffer Pluck(double hz, double held);       // square lead through a closing low-pass
Buffer Pad(double hz, double held);         // three detuned triangles, slow attack
Buffer Kick(double gain = 1.0);
Buffer Snare(Rng& rng);
Buffer Hat(Rng& rng, bool open);
Buffer Clap(Rng& rng);
Buffer Shaker(Rng& rng);

}  // namespace synth
