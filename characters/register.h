#pragma once

namespace chars {
// Registers the character component types that templates use and installs the stage flow's
// MakePlayer hook (the registered main character becomes the player's).
void RegisterComponents();
}  // namespace chars
