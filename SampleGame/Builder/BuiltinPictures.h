#pragma once
// The small pictures of the built-in resources, painted by the build: the soft round
// particle, the soft dot of halos, the warning sign and the escape-to-exit notice.

#include <string>
#include <vector>
#include "Runtime/Math/Color.h"

struct BuiltinPicture
{
  int width = 0, height = 0;
  bool clamp = true;
  std::vector<ColorRGBA32> pixels;   // bottom row first
};

// The picture of that table name ("Default-Particle.psd"); false for any other name.
bool PaintBuiltinPicture(const std::string& resourceName, BuiltinPicture& picture);
