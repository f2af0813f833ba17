/*
 * A rectangle value type with a point test and in-place intersection; it expects non-negative
 * sizes.
 */
#pragma once
// Axis-aligned rectangle by corner and size.

struct Rectf
{
  float x, y, width, height;

  Rectf() : x(0.0f), y(0.0f), width(0.0f), height(0.0f) {}
  Rectf(float inX, float inY, float inWidth, float inHeight) : x(inX), y(inY), width(inWidth), height(inHeight) {}

  float GetXMax() const { return x + width; }
  float GetYMax() const { return y + height; }
  // The minimum edges are inside and the maximum edges outside, so adjoining rectangles never
  // share a point.
  bool Contains(float px, float py) const { return px >= x && px < x + width && py >= y && py < y + height; }
  bool operator==(const Rectf& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }

  // Intersection; an empty overlap gets zero width or height.
  void IntersectWith(const Rectf& other)
  {
    float newX = x > other.x ? x : other.x;
    float newY = y > other.y ? y : other.y;
    // Both far edges must be computed before x and y are overwritten.
    float right = x + width < other.x + other.width ? x + width : other.x + other.width;
    float top = y + height < other.y + other.height ? y + height : other.y + other.height;
    x = newX;
    y = newY;
    // Spans 0..4 and 6..8 give newX 6 and right 4, so the width is clamped from -2 to 0.
    width = right - newX > 0.0f ? right - newX : 0.0f;
    height = top - newY > 0.0f ? top - newY : 0.0f;
  }
};
