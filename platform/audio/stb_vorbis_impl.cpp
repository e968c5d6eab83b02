// The one translation unit that compiles stb_vorbis (the decoder behind Ogg clips).
#include <stb/stb_vorbis.h>
