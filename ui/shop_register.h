#pragma once

namespace ui {
// Registers the shop, the starting-skin offer, the level selector and the live avatar for data
// files.
void RegisterShopComponents();
}  // namespace ui
