#pragma once
// Texture atlases: several textures packed side by side into one Texture2D, each
// reported as a rectangle in the atlas's texture coordinates. DXT1/DXT5 inputs with
// matching mip flags are copied block by block into a DXT atlas; anything else
// makes an ARGB32 atlas.

#include <memory>
#include "Runtime/Math/Rect.h"

class Texture2D;

// A node of the packing tree: an inner node has both children, a leaf is free or taken.
class AtlasNode
{
public:
  AtlasNode(float x, float y, float width, float height) : x(x), y(y), width(width), height(height) {}
  // The leaf a w x h rectangle takes (its corner is the leaf's), or null.
  AtlasNode* Insert(int w, int h, int padding, bool alignTo4);

  float x, y, width, height;
  bool taken = false;
  std::unique_ptr<AtlasNode> left, right;
};

// textures may hold nulls and repeats (a repeat gets its first rectangle, a null
// (0, 0, 0, 0)); upload rebuilds mips and uploads, makeNoLongerReadable drops the
// atlas's texels after. False (atlas unchanged) when the textures cannot be fitted.
bool PackTexturesIntoAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* outRects, int padding, bool upload,
                           bool makeNoLongerReadable);
