#pragma once
// Turns a polyline of world points into a triangle strip facing the current camera,
// written in camera space straight into the caller's vertex area: two vertices a
// point, width and colour spread by point index. The line and trail renderers draw
// with it.

#include "Runtime/Camera/Flares/StripVertex.h"
#include "Runtime/Geometry/MinMaxBox.h"
#include "Runtime/Math/Matrix4x4.h"

struct LineParameters
{
  StripVertex* outVertices = nullptr;
  MinMaxBox* outAABB = nullptr;
  const ColorRGBA32* gradient = nullptr;   // five keys when set
  ColorRGBA32 color1 = ColorRGBA32(0, 0, 0, 0);
  ColorRGBA32 color2 = ColorRGBA32(0, 0, 0, 0);
  Matrix4x4f cameraTransform = Matrix4x4f::Identity();
  float startWidth = 1.0f;
  float endWidth = 1.0f;
  // Red and blue exchanged, for devices that take BGRA vertex colours.
  bool bgraColors = false;
};

// count >= 2; room for 2 * count vertices at params.outVertices; grows *params.outAABB.
void BuildLineStrip(const LineParameters& params, const Vector3f* points, int count);
// The five-key blend at t in [0, 1]: key t * 4, one step of 1/256 short of the next.
ColorRGBA32 EvaluateStripGradient(const ColorRGBA32* keys, float t);
