#pragma once
// Texture atlases: several textures packed side by side into one Texture2D, each
// reported as a rectangle in the atlas's texture coordinates. DXT1/DXT5 inputs with
// matching mip flags are copied block by block into a DXT atlas; anything else
// makes an ARGB32 atlas.

#include <memory>
#include <vector>
#include "Runtime/Math/Rect.h"

class Texture2D;

// A node of the packing tree: an inner node has both children, a leaf is free or taken.
struct AtlasNode
{
  float x = 0, y = 0, width = 0, height = 0;
  bool taken = false;
  // No free leaf below is wider or taller than this (what lets a search skip a subtree).
  float maxFreeWidth = width, maxFreeHeight = height;
  // Nor larger (the two bounds above may come from different leaves; rectangles come
  // largest first, so this one skips the long slivers).
  double maxFreeArea = double(width) * height;
  AtlasNode* left = nullptr;
  AtlasNode* right = nullptr;
};

// The packing tree; its nodes live in blocks (one allocation per block, not per node:
// placement makes two nodes a rectangle), kept for the next Reset so that the
// attempts of one packing allocate only once.
class AtlasTree
{
public:
  AtlasTree(float width, float height) { Reset(width, height); }
  // Forgets every node but a root of the given size.
  void Reset(float width, float height)
  {
    m_Used = 0;
    MakeNode(0, 0, width, height);
  }
  AtlasNode& Root() { return m_Blocks.front()[0]; }
  // The leaf a w x h rectangle takes (its corner is the leaf's), or null.
  AtlasNode* Insert(int w, int h, int padding, bool alignTo4) { return Insert(Root(), w, h, padding, alignTo4); }

private:
  static constexpr size_t kBlockNodes = 256;
  AtlasNode* Insert(AtlasNode& node, int w, int h, int padding, bool alignTo4);
  AtlasNode& MakeNode(float x, float y, float width, float height);
  std::vector<std::unique_ptr<AtlasNode[]>> m_Blocks;
  size_t m_Used = 0;
};

// One rectangle to place: its size in (reduced to 3/4 when nothing fits at the
// maximum), its leaf's corner and size out.
struct AtlasItem
{
  int width = 0, height = 0;
  float x = 0, y = 0, leafWidth = 0, leafHeight = 0;
};

// Places every item, largest first, in an atlas that starts near the square of their
// area and grows by doubling (never past maximumSize) and then shrinks the items, at
// most 100 times. alignTo4 is cleared by a shrink. False when they never fit.
bool PlaceAtlasRectangles(std::vector<AtlasItem>& items, int maximumSize, int padding, bool& alignTo4, int& atlasWidth, int& atlasHeight);

// textures may hold nulls and repeats (a repeat gets its first rectangle, a null
// (0, 0, 0, 0)); upload rebuilds mips and uploads, makeNoLongerReadable drops the
// atlas's texels after. False (atlas unchanged) when the textures cannot be fitted.
bool PackTexturesIntoAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* outRects, int padding, bool upload,
                           bool makeNoLongerReadable);
