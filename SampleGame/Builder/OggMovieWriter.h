#pragma once
// Writes small Ogg movies: a Theora picture stream of flat-coloured frames (the
// top and bottom halves in their own colours, so orientation shows) and/or a
// Vorbis sine tone, pages interleaved by time. The sample game's clip and the
// test movies come from here; none is stored as a binary.
#include <cstdint>
#include <string>
#include <vector>

struct OggMovieSettings
{
  int width = 64, height = 48;   // 0 width: no picture stream
  int frames = 10;
  int framesPerSecond = 10;
  // 0: 4:2:0, 2: 4:2:2, 3: 4:4:4 (the encoder's pixel formats).
  int pixelFormat = 0;
  // Y, U, V of the top and bottom halves; the hue turns a little each frame.
  uint8_t topYuv[3] = {81, 90, 240};
  uint8_t bottomYuv[3] = {41, 240, 110};
  int audioChannels = 0;          // 0: no sound stream
  int audioRate = 22050;
  double audioSeconds = 0.0;      // 0: as long as the pictures
  // Empty: no "DURATION" comment.
  std::string durationComment;
};

std::vector<uint8_t> WriteOggMovie(const OggMovieSettings& settings);
