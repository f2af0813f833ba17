/*
 * Draws a texture into a GUI rectangle, as one quad or as a three-by-three grid whose borders keep
 * their size while the middle stretches. DrawGUITexture builds vertices and indices on the stack,
 * works out the texture scale and passes them to DrawGUIGeometry, which copies the geometry into
 * the device's dynamic buffer and draws it once per material pass. The passes come from a table of
 * functions installed from outside; without those functions a fixed fallback pass is used.
 */
#include "Runtime/Text/DrawGUITexture.h"

#include <cmath>
#include <cstring>
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/VBO.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
  constinit ServiceSlot<const GUIMaterialFunctions> g_MaterialFunctions;

  // v & (v - 1) clears the lowest set bit: 8 gives 0, 6 leaves 4. Zero would pass that test too,
  // hence the check before it.
  bool IsPowerOfTwo(int v) { return v > 0 && (v & (v - 1)) == 0; }
}

const GUIMaterialFunctions* GetGUIMaterialFunctions() { return g_MaterialFunctions.Get(); }
const GUIMaterialFunctions* SetGUIMaterialFunctions(const GUIMaterialFunctions* functions)
{
  return g_MaterialFunctions.Install(functions);
}

Vector4f GUITextureScaleOffset(Texture& texture, int dataWidth, int dataHeight, int mipShift)
{
  float sx = texture.GetUVScaleX(), sy = texture.GetUVScaleY();
  if (texture.GetDimension() == kTexDim2D && (!IsPowerOfTwo(dataWidth) || !IsPowerOfTwo(dataHeight)))
  {
    int s = mipShift;
    int deviceWidth = texture.GetDeviceWidth() >> s, deviceHeight = texture.GetDeviceHeight() >> s;
    // Scales to the part of the device texture that the data fills: 100 texels in a 128-wide
    // texture scale u by 0.78125. Both sizes are shifted to the same mip level, and a device size
    // shifted down to 0 takes scale 1 instead of dividing by zero.
    sx = deviceWidth < 1 ? 1.0f : sx * float(dataWidth >> s) / float(deviceWidth);
    sy = deviceHeight < 1 ? 1.0f : sy * float(dataHeight >> s) / float(deviceHeight);
  }
  return Vector4f(sx, sy, 0.0f, 0.0f);
}

// Returns the vertex count and sets the index count. The caller's arrays must hold 16 vertices and
// 54 indices for the grid, or 4 and 6 for the single quad.
int BuildGUITextureQuads(const Rectf& rect, const Rectf& source, int textureWidth, int textureHeight, int left, int right,
                         int top, int bottom, ColorRGBA32 color, bool yUp, bool alwaysGrid, GUITextureVertex* vertices,
                         UInt16* indices, int& indexCount)
{
  // Rounds the edges rather than the size, so rectangles that share an edge meet on the same whole
  // coordinate. An x of 10.4 with width 20.3 runs from 10 to 31.
  const float x0 = std::floor(rect.x + 0.5f), x3 = std::floor(rect.x + rect.width + 0.5f);
  const float y0 = std::floor(rect.y + 0.5f), y3 = std::floor(rect.y + rect.height + 0.5f);
  const float uL = source.x, uR = source.x + source.width, vB = source.y, vT = source.y + source.height;
  if (!alwaysGrid && left == 0 && right == 0 && top == 0 && bottom == 0)
  {
    float bottomY = yUp ? y0 : y3, topY = yUp ? y3 : y0;
    vertices[0] = GUITextureVertex{x0, bottomY, 0.0f, color, uL, vB};
    vertices[1] = GUITextureVertex{x3, bottomY, 0.0f, color, uR, vB};
    vertices[2] = GUITextureVertex{x0, topY, 0.0f, color, uL, vT};
    vertices[3] = GUITextureVertex{x3, topY, 0.0f, color, uR, vT};
    const UInt16 quad[6] = {0, 2, 1, 1, 2, 3};
    std::memcpy(indices, quad, sizeof(quad));
    indexCount = 6;
    return 4;
  }
  const float W = textureWidth > 0 ? float(textureWidth) : 1.0f, H = textureHeight > 0 ? float(textureHeight) : 1.0f;
  const float xs[4] = {x0, x0 + float(left), x3 - float(right), x3};
  // Borders count texels of the whole texture, even when source is only a part of it: left 8 of 64
  // moves u by 0.125 and x by 8.
  const float us[4] = {uL, uL + float(left) / W, uR - float(right) / W, uR};
  float ys[4];
  if (yUp)
  {
    ys[0] = y0;
    ys[1] = y0 + float(bottom);
    ys[2] = y3 - float(top);
    ys[3] = y3;
  }
  else
  {
    // Here y grows downwards, so the bottom takes the larger y; row 0 stays the bottom row and
    // matches vs.
    ys[0] = y3;
    ys[1] = y3 - float(bottom);
    ys[2] = y0 + float(top);
    ys[3] = y0;
  }
  const float vs[4] = {vB, vB + float(bottom) / H, vT - float(top) / H, vT};
  for (int row = 0; row < 4; ++row)
    for (int column = 0; column < 4; ++column)
      vertices[row * 4 + column] = GUITextureVertex{xs[column], ys[row], 0.0f, color, us[column], vs[row]};
  indexCount = 0;
  for (int row = 0; row < 3; ++row)
    for (int column = 0; column < 3; ++column)
    {
      UInt16 k = UInt16(row * 4 + column);
      // k is the cell's lower-left vertex and k + 4 the one above it; nine cells give 54 indices.
      const UInt16 cell[6] = {k, UInt16(k + 4), UInt16(k + 1), UInt16(k + 1), UInt16(k + 4), UInt16(k + 5)};
      std::memcpy(indices + indexCount, cell, sizeof(cell));
      indexCount += 6;
    }
  return 16;
}

void ApplyGUIFallbackPass(Texture* texture, unsigned channelMask, ChannelAssignments& channels)
{
  if (!HasGfxDevice())
    return;
  // What the GUI shaders ask for: no lighting, depth test or culling, alpha blended.
  GfxDevice& device = GetGfxDevice();
  GfxBlendState blend;
  blend.srcBlend = blend.srcBlendAlpha = kBlendSrcAlpha;
  blend.dstBlend = blend.dstBlendAlpha = kBlendOneMinusSrcAlpha;
  device.SetBlendState(device.CreateBlendState(blend), 0.0f);
  GfxDepthState depth;
  depth.depthFunc = kFuncDisabled;
  depth.depthWrite = false;
  device.SetDepthState(device.CreateDepthState(depth));
  GfxRasterState raster;
  raster.cullMode = kCullOff;
  device.SetRasterState(device.CreateRasterState(raster));
  device.SetFixedFunctionLighting(false, false, kColorMatDisabled);
  // A null texture leaves unit 0 as it is.
  if (texture != nullptr)
    device.SetTexture(0, texture->GetTextureID(), texture->GetDimension());
  channels = ChannelAssignments();
  channels.channelMask = channelMask;
  channels.texCoordSources[0] = 3;
}

void DrawGUIGeometry(unsigned channelMask, const void* vertices, size_t stride, int vertexCount, const UInt16* indices,
                     int indexCount, Object* material, Texture* texture, const Vector4f& scaleOffset)
{
  if (!HasGfxDevice() || vertexCount <= 0)
    return;
  DynamicVBO& vbo = GetGfxDevice().GetDynamicVBO();
  void* vertexMemory = nullptr;
  void* indexMemory = nullptr;
  if (!vbo.GetChunk(channelMask, uint32_t(vertexCount), uint32_t(indexCount), kDrawIndexedTriangles, &vertexMemory,
                    &indexMemory))
    return;
  // A raw copy, so stride must match the vertex layout that channelMask asks for.
  std::memcpy(vertexMemory, vertices, stride * size_t(vertexCount));
  std::memcpy(indexMemory, indices, sizeof(UInt16) * size_t(indexCount));
  // The chunk is filled and released once, before drawing; each pass below draws the same data
  // again.
  vbo.ReleaseChunk(uint32_t(vertexCount), uint32_t(indexCount));

  const GUIMaterialFunctions* functions = GetGUIMaterialFunctions();
  if (functions == nullptr || functions->GetPassCount == nullptr || functions->SetPass == nullptr)
  {
    ChannelAssignments channels;
    ApplyGUIFallbackPass(texture, channelMask, channels);
    vbo.DrawChunk(channels, 0);
    return;
  }
  int passes = functions->GetPassCount(material);
  for (int pass = 0; pass < passes; ++pass)
  {
    // Starts fresh so that no pass inherits another's channels; a pass that SetPass refuses is
    // skipped.
    ChannelAssignments channels;
    if (functions->SetPass(material, pass, texture, scaleOffset, channels))
      vbo.DrawChunk(channels, 0);
  }
}

void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, int left, int right, int top, int bottom,
                    ColorRGBA32 color, Object* material)
{
  if (texture == nullptr)
  {
    ErrorString("DrawGUITexture: texture is null");
    return;
  }
  // Vertex colours go to the device as stored; back ends that want them swizzled do it themselves.
  GUITextureVertex vertices[16];
  UInt16 indices[54];
  int indexCount = 0;
  int width = texture->GetDataWidth(), height = texture->GetDataHeight();
  int vertexCount = BuildGUITextureQuads(rect, source, width, height, left, right, top, bottom, color, false, false,
                                         vertices, indices, indexCount);
  // The master texture limit drops mip levels, so it matters only to a texture that has them.
  int shift = texture->HasMipMap() ? Texture::GetMasterTextureLimit() : 0;
  DrawGUIGeometry(kGUITextureChannels, vertices, sizeof(GUITextureVertex), vertexCount, indices, indexCount, material, texture,
                  GUITextureScaleOffset(*texture, width, height, shift));
}
