#pragma once
// A plain view of pixel memory the caller owns.

#include <cstdint>

struct ImageView
{
  int format = 0;       // TextureFormat
  int width = 0;
  int height = 0;
  int rowBytes = 0;
  uint8_t* data = nullptr;
};
