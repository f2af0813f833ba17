#pragma once
// A texture drawn into a rectangle of the current coordinate system, as one quad
// or as a nine-part grid whose border cells keep their pixel sizes; shared by
// GUITexture, GUIText's quads and the immediate-mode GUI. Materials are reached
// through GUIMaterialFunctions; without them the texture is bound on unit 0 and
// the geometry drawn once.

#include <cstddef>
#include "Runtime/Math/Color.h"
#include "Runtime/Serialize/SerializationTypes.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector4.h"

class Object;
class Texture;
struct ChannelAssignments;

struct GUITextureVertex
{
  float x, y, z;
  ColorRGBA32 color;
  float u, v;
};
static_assert(sizeof(GUITextureVertex) == 24);

// Position, colour and first texture coordinate.
constexpr unsigned kGUITextureChannels = 13;

struct GUIMaterialFunctions
{
  // Passes of a material; null material: the GUI texture material.
  int (*GetPassCount)(Object* material);
  // Sets up one pass with "_MainTex" and its scale and offset; false skips the pass.
  bool (*SetPass)(Object* material, int pass, Texture* mainTexture, const Vector4f& scaleOffset, ChannelAssignments& channels);
};
const GUIMaterialFunctions* GetGUIMaterialFunctions();
// The pass used without materials: unlit, alpha blended, no depth test or culling,
// the texture on unit 0 fed by the first texture coordinates.
void ApplyGUIFallbackPass(Texture* texture, unsigned channelMask, ChannelAssignments& channels);
const GUIMaterialFunctions* SetGUIMaterialFunctions(const GUIMaterialFunctions* functions);

// The "_MainTex" scale of a texture drawn on screen: its UV scale, corrected for
// sizes that are not powers of two (data size over device size at the mip shift).
Vector4f GUITextureScaleOffset(Texture& texture, int dataWidth, int dataHeight, int mipShift);

// The 16 vertices of a nine-part grid (rows bottom to top when yUp, else top to
// bottom as GUI space has it) and its 54 indices; all borders 0: 4 and 6.
int BuildGUITextureQuads(const Rectf& rect, const Rectf& source, int textureWidth, int textureHeight, int left, int right,
                         int top, int bottom, ColorRGBA32 color, bool yUp, bool alwaysGrid, GUITextureVertex* vertices,
                         UInt16* indices, int& indexCount);

void DrawGUITexture(const Rectf& rect, Texture* texture, const Rectf& source, int left, int right, int top, int bottom,
                    ColorRGBA32 color, Object* material);

// Draws prepared geometry of the given channels (interleaved, stride bytes per
// vertex) with each pass of the material, or the fallback.
void DrawGUIGeometry(unsigned channels, const void* vertices, size_t stride, int vertexCount, const UInt16* indices,
                     int indexCount, Object* material, Texture* texture, const Vector4f& scaleOffset);
