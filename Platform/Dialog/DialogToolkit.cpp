#include "Platform/Dialog/DialogToolkit.h"

DialogRect DialogUnitsToPixels(const DialogRect& units)
{
  // A fixed scale: the toolkits' controls are drawn with their own theme's metrics,
  // which need about two pixels per unit both ways to fit the layouts.
  DialogRect pixels;
  pixels.x = units.x * 2;
  pixels.y = units.y * 2;
  pixels.width = units.width * 2;
  pixels.height = units.height * 2;
  return pixels;
}
