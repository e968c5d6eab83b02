// Every sound the game ships, one function each; main.cpp writes them to assets/sounds/.
#pragma once

#include "tools/synth/dsp.h"

namespace synth {

// Effects (effects.cpp).
Buffer Jump();
Buffer Land();
Buffer GlassBreak();
Buffer Crack();
Buffer CandySnap2();
Buffer CandySnap3();
Buffer CrackFail();
Buffer Shot();
Buffer Hit();
Buffer Pop();
Buffer Coin();
Buffer ButtonClick();
Buffer Tick();
Buffer Whistle();
Buffer Chant();
Buffer Win();
Buffer Lose();
Buffer Laughter();
Buffer Confetti();
Buffer CashDrop();

// Music loops (music.cpp): a whole number of bars whose last notes ring into the first, so
// they repeat without a seam.
Buffer MenuLoop();
Buffer GameLoop1();
Buffer GameLoop2();
Buffer TensionLoop();

}  // namespace synth
