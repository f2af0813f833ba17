#pragma once
// Interpolated heights and normals of a heightmap's samples, inline: a loop that reads
// the heightmap many times (a detail patch's grass, a height per agent) takes its grid
// and scales once instead of calling the heightmap per point. The heightmap answers its
// own queries through this, so both give the same floats.

#include <algorithm>
#include <cstddef>
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializationTypes.h"

class HeightmapSampler
{
public:
  HeightmapSampler(const SInt16* samples, int width, int height, const Vector3f& scale)
    : m_Samples(samples), m_Width(width), m_Height(height), m_Scale(scale), m_HeightScale(scale.y / 32766.0f)
  {
  }

  // A sample in world units, the coordinates clamped into the grid; 0 with no samples.
  float Height(int x, int y) const
  {
    if (m_Samples == nullptr)
      return 0;
    x = std::clamp(x, 0, m_Width - 1);
    y = std::clamp(y, 0, m_Height - 1);
    return float(m_Samples[size_t(x) * size_t(m_Height) + size_t(y)]) * m_HeightScale;
  }

  // The cell's (x, y)-(x+1, y+1) diagonal splits it into the two triangles interpolated.
  float InterpolatedHeight(float u, float v) const
  {
    if (m_Samples == nullptr)
      return 0;
    const float fx = GridCoordinate(u, m_Width), fy = GridCoordinate(v, m_Height);
    const int ix = int(fx), iy = int(fy);
    const float dx = fx - float(ix), dy = fy - float(iy);
    const int x0 = std::clamp(ix, 0, m_Width - 1), x1 = std::clamp(ix + 1, 0, m_Width - 1);
    const int y0 = std::clamp(iy, 0, m_Height - 1), y1 = std::clamp(iy + 1, 0, m_Height - 1);
    const SInt16* h = m_Samples;
    const size_t stride = size_t(m_Height);
    const float h00 = float(h[size_t(x0) * stride + size_t(y0)]) * m_HeightScale, h11 = float(h[size_t(x1) * stride + size_t(y1)]) * m_HeightScale;
    if (dx > dy)
    {
      const float h10 = float(h[size_t(x1) * stride + size_t(y0)]) * m_HeightScale;
      return h00 + (h10 - h00) * dx + (h11 - h10) * dy;
    }
    const float h01 = float(h[size_t(x0) * stride + size_t(y1)]) * m_HeightScale;
    return h00 + (h01 - h00) * dy + (h11 - h01) * dx;
  }

  // The Sobel filter's slopes against a vertical weight of 5, normalised.
  template<class Heights> static Vector3f SobelNormal(const Heights& H, int x, int y, const Vector3f& scale)
  {
    const float sx = H(x + 1, y - 1) + 2 * H(x + 1, y) + H(x + 1, y + 1) - H(x - 1, y - 1) - 2 * H(x - 1, y) - H(x - 1, y + 1);
    const float sz = H(x - 1, y + 1) + 2 * H(x, y + 1) + H(x + 1, y + 1) - H(x - 1, y - 1) - 2 * H(x, y - 1) - H(x + 1, y - 1);
    return Normalize(Vector3f(-sx / scale.x, 5, -sz / scale.z));
  }

  Vector3f Normal(int x, int y) const
  {
    auto H = [this](int i, int j) { return Height(i, j); };
    return SobelNormal(H, x, y, m_Scale);
  }

  // The four corner normals of the cell blended bilinearly, renormalised. The corners'
  // filters share their samples: the 4 x 4 around the cell are read once.
  Vector3f InterpolatedNormal(float u, float v) const
  {
    float height;
    Vector3f normal;
    InterpolatedHeightAndNormal(u, v, height, normal);
    return normal;
  }

  // Both from one read of the block: the height's corners are its middle four samples.
  void InterpolatedHeightAndNormal(float u, float v, float& height, Vector3f& normal) const
  {
    const float fx = GridCoordinate(u, m_Width), fy = GridCoordinate(v, m_Height);
    const int ix = int(fx), iy = int(fy);
    const float dx = fx - float(ix), dy = fy - float(iy);
    float b[4][4];
    if (m_Samples != nullptr && ix >= 1 && iy >= 1 && ix + 2 < m_Width && iy + 2 < m_Height)
    {
      const SInt16* row = m_Samples + size_t(ix - 1) * size_t(m_Height) + size_t(iy - 1);
      for (int i = 0; i < 4; ++i, row += m_Height)
        for (int j = 0; j < 4; ++j)
          b[i][j] = float(row[j]) * m_HeightScale;
    }
    else
      for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
          b[i][j] = Height(ix - 1 + i, iy - 1 + j);
    if (m_Samples == nullptr)
      height = 0;
    else if (dx > dy)
      height = b[1][1] + (b[2][1] - b[1][1]) * dx + (b[2][2] - b[2][1]) * dy;
    else
      height = b[1][1] + (b[1][2] - b[1][1]) * dy + (b[2][2] - b[1][2]) * dx;
    const Vector3f n = (BlockSobel(b, 2, 2) * dx + BlockSobel(b, 1, 2) * (1 - dx)) * dy + (BlockSobel(b, 2, 1) * dx + BlockSobel(b, 1, 1) * (1 - dx)) * (1 - dy);
    const float length = Magnitude(n);
    normal = length != 0 ? n / length : n;
  }

private:
  // A normalised coordinate in samples, kept within one sample of the grid (NaN as 0):
  // every lookup past the border is clamped to it anyway, and the cell index made of it
  // neither overflows nor wraps.
  static float GridCoordinate(float u, int size)
  {
    const float f = u * float(size - 1);
    return f == f ? std::clamp(f, -1.0f, float(size)) : 0.0f;
  }

  // SobelNormal at (x, y) of the block, inline (the corners of a cell share one block).
  __attribute__((always_inline)) Vector3f BlockSobel(const float (&b)[4][4], int x, int y) const
  {
    const float sx = b[x + 1][y - 1] + 2 * b[x + 1][y] + b[x + 1][y + 1] - b[x - 1][y - 1] - 2 * b[x - 1][y] - b[x - 1][y + 1];
    const float sz = b[x - 1][y + 1] + 2 * b[x][y + 1] + b[x + 1][y + 1] - b[x - 1][y - 1] - 2 * b[x][y - 1] - b[x + 1][y - 1];
    return Normalize(Vector3f(-sx / m_Scale.x, 5, -sz / m_Scale.z));
  }

  const SInt16* m_Samples;
  int m_Width;
  int m_Height;
  Vector3f m_Scale;
  float m_HeightScale;
};
