#pragma once
// The player window's icon, drawn here (the Linux player has no executable resources
// to take one from): a sky with a sun over green ground in a rounded square.
#include <cstdint>
#include <vector>

const int kPlayerIconSize = 32;

// size x size pixels of 4 bytes (red, green, blue, alpha), rows from the top.
std::vector<uint8_t> MakePlayerIcon(int size);
