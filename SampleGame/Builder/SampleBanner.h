#pragma once
// The sample game's banner: a dusk sky over a row of towers (no text; the dialog's
// title names the game). The configuration dialog shows it as "ScreenSelector.bmp";
// the game's GUITexture shows it as a texture ("pattern = banner").
#include <cstdint>
#include <string>

constexpr int kBannerWidth = 480;
constexpr int kBannerHeight = 160;

// Red, green and blue at (x, y), rows counted from the top.
void BannerPixel(int x, int y, std::uint8_t rgb[3]);

// The banner as an uncompressed 24-bit BMP file; false with the reason.
bool WriteBannerBMP(const std::string& path, std::string& error);
