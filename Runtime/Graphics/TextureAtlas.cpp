/*
 * Packs textures into one atlas by cutting free space into a binary tree of rectangles.
 * PackTexturesIntoAtlas drops nulls and repeats and hands the rest to PackAtlas, which picks sizes
 * and a format, has PlaceAtlasRectangles find a leaf for each item, then copies texels or DXT
 * blocks to the leaves' corners. Placement starts again from an empty tree whenever it has grown
 * the atlas or shrunk the items. alignTo4 links the stages: while it holds, leaves start on block
 * boundaries; once cleared, it rules out the block copy.
 */
#include "Runtime/Graphics/TextureAtlas.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/Image.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Utilities/FormatToString.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  constexpr int kMaxShrinks = 100;

  // Fills every bit below the highest set bit of value - 1, then adds 1: 110 gives 109, 127, 128.
  // Subtracting first keeps exact powers unchanged.
  int NextPowerOfTwoOf(int value)
  {
    uint32_t v = uint32_t(std::max(value, 1)) - 1;
    v |= v >> 1;
    v |= v >> 2;
    v |= v >> 4;
    v |= v >> 8;
    v |= v >> 16;
    return int(std::min<uint32_t>(v + 1, 1u << 30));
  }

  int RoundUpTo4(int value) { return (value + 3) & ~3; }

}

// Searches left before right and cuts the first fitting leaf down to size. For 30 x 20 with
// padding 2 in a free 64 x 64 leaf, dw is 34 and dh 44, so the height is cut into 22 and 42; the
// 64 x 22 child is then cut into widths 32 and 32, and the 32 x 22 leaf is taken.
AtlasNode* AtlasTree::Insert(AtlasNode& node, int w, int h, int padding, bool alignTo4)
{
  // Also the leaf's own fit test: a free leaf's bounds are its size.
  if (float(w) > node.maxFreeWidth - float(padding) || float(h) > node.maxFreeHeight - float(padding) ||
      double(w + padding) * double(h + padding) > node.maxFreeArea)
    return nullptr;
  AtlasNode* result = nullptr;
  if (node.left != nullptr)
  {
    result = Insert(*node.left, w, h, padding, alignTo4);
    if (result == nullptr)
      result = Insert(*node.right, w, h, padding, alignTo4);
  }
  else
  {
    // A 0 x 0 rectangle without padding passes the bounds test even on a taken leaf, whose bounds
    // are 0.
    if (node.taken)
      return nullptr;
    float dw = node.width - float(w), dh = node.height - float(h);
    // When aligning, leftovers under 4 on both axes are not cut off, as the next multiple of 4
    // could lie past the leaf's end.
    if ((dw <= float(2 * padding) && dh <= float(2 * padding)) || (alignTo4 && dw < 4.0f && dh < 4.0f))
    {
      node.taken = true;
      node.maxFreeWidth = node.maxFreeHeight = 0.0f;
      node.maxFreeArea = 0.0;
      return &node;
    }
    if (dw > dh)
    {
      int step = int(float(w + padding));
      // Only the right child's start is rounded, which keeps every corner on a multiple of 4. With
      // w + padding = 31 the left child is 31 wide and the right one starts at 32.
      if (alignTo4)
        step = RoundUpTo4(step);
      node.left = &MakeNode(node.x, node.y, float(w + padding), node.height);
      node.right = &MakeNode(node.x + float(step), node.y, (node.x + node.width) - (node.x + float(step)), node.height);
    }
    else
    {
      int step = int(float(h + padding));
      if (alignTo4)
        step = RoundUpTo4(step);
      node.left = &MakeNode(node.x, node.y, node.width, float(h + padding));
      node.right = &MakeNode(node.x, node.y + float(step), node.width, (node.y + node.height) - (node.y + float(step)));
    }
    // The left child has exactly the needed size along the cut, so this insert finds a place,
    // after at most one more cut along the other axis.
    result = Insert(*node.left, w, h, padding, alignTo4);
  }
  // Refreshed on the way back up, so that each ancestor sees the leaf just taken; a bound left too
  // small would hide free leaves.
  node.maxFreeWidth = std::max(node.left->maxFreeWidth, node.right->maxFreeWidth);
  node.maxFreeHeight = std::max(node.left->maxFreeHeight, node.right->maxFreeHeight);
  node.maxFreeArea = std::max(node.left->maxFreeArea, node.right->maxFreeArea);
  return result;
}

// Hands out the next node and adds a block when all are used: node 256 is the first of block 1.
// Growing m_Blocks moves only the pointers to the blocks, so the node references and child links
// held by Insert stay valid.
AtlasNode& AtlasTree::MakeNode(float x, float y, float width, float height)
{
  const size_t block = m_Used / kBlockNodes;
  if (block == m_Blocks.size())
    m_Blocks.push_back(std::make_unique<AtlasNode[]>(kBlockNodes));
  AtlasNode& node = m_Blocks[block][m_Used % kBlockNodes];
  ++m_Used;
  // A block reused after Reset still holds old children and taken flags.
  node = AtlasNode();
  node.x = x;
  node.y = y;
  node.width = node.maxFreeWidth = width;
  node.height = node.maxFreeHeight = height;
  node.maxFreeArea = double(width) * height;
  return node;
}

// maximumSize must be at least 1, since atlasWidth becomes a divisor. Only indices are sorted, so
// items keep their positions, and equal areas keep their input order.
bool PlaceAtlasRectangles(std::vector<AtlasItem>& items, int maximumSize, int padding, bool& alignTo4, int& atlasWidth, int& atlasHeight)
{
  std::vector<int> order(items.size());
  for (size_t i = 0; i < order.size(); ++i)
    order[i] = int(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return int64_t(items[size_t(a)].width) * items[size_t(a)].height > int64_t(items[size_t(b)].width) * items[size_t(b)].height;
  });

  // Sides start near the square of the total area, never above the maximum.
  int64_t total = 0;
  for (const AtlasItem& item : items)
    total += int64_t(item.width) * item.height;
  // Three 64 x 64 items total 12288: the root is 110, so the width is 128, and 12288 / 128 = 96
  // makes the height 128.
  total = std::min<int64_t>(total, int64_t(maximumSize) * maximumSize);
  atlasWidth = std::min(NextPowerOfTwoOf(int(std::sqrt(double(total)))), maximumSize);
  atlasHeight = std::min(NextPowerOfTwoOf(int(total / atlasWidth)), maximumSize);

  std::vector<AtlasNode*> leaves(items.size());
  int shrinks = 0;
  AtlasTree tree(static_cast<float>(atlasWidth), static_cast<float>(atlasHeight));
  for (;;)
  {
    tree.Reset(static_cast<float>(atlasWidth), static_cast<float>(atlasHeight));
    bool fitted = true;
    for (int index : order)
    {
      const AtlasItem& item = items[size_t(index)];
      leaves[size_t(index)] = tree.Insert(item.width, item.height, padding, alignTo4);
      if (leaves[size_t(index)] == nullptr)
      {
        fitted = false;
        break;
      }
    }
    if (fitted)
    {
      for (size_t i = 0; i < items.size(); ++i)
      {
        // Copied out because the leaves belong to the tree, which dies with this call.
        items[i].x = leaves[i]->x;
        items[i].y = leaves[i]->y;
        items[i].leafWidth = leaves[i]->width;
        items[i].leafHeight = leaves[i]->height;
      }
      return true;
    }
    // Doubling stops at the maximum even when it is not a power of two.
    if (atlasWidth != maximumSize)
    {
      // The shorter side doubles, the height on a tie: 128 x 128 becomes 128 x 256, then 256 x
      // 256.
      if (atlasHeight == maximumSize || atlasWidth < atlasHeight)
        atlasWidth = std::min(atlasWidth * 2, maximumSize);
      else
        atlasHeight = std::min(atlasHeight * 2, maximumSize);
    }
    else if (atlasHeight != maximumSize)
      atlasHeight = std::min(atlasHeight * 2, maximumSize);
    else
    {
      // 100 x 40 becomes 75 x 30, while a 64 x 4 strip stays as it is. The atlas remains at its
      // maximum for the retries.
      for (AtlasItem& item : items)
        if (item.width > 4 && item.height > 4)
        {
          item.width = item.width * 3 / 4;
          item.height = item.height * 3 / 4;
        }
      alignTo4 = false;
      if (++shrinks >= kMaxShrinks)
        return false;
    }
  }
}

// Every entry of textures must be non-null, as each is dereferenced; PackTexturesIntoAtlas filters
// them.
bool Texture2D::PackAtlas(int maximumSize, int count, Texture2D* const* textures, Rectf* outRects, int padding, int initFlags)
{
  maximumSize = std::max(maximumSize, 8);
  padding = std::max(padding, 0);
  std::vector<AtlasItem> items(static_cast<size_t>(std::max(count, 0)));

  // 1 means a DXT1 atlas, 2 DXT5 and 0 ARGB32. Once 0 it stays 0, as no branch raises it again.
  int mode = 1;
  bool anyMipMaps = false, allMipMaps = true;
  for (int i = 0; i < count; ++i)
  {
    Texture2D& texture = *textures[i];
    int w = std::max(texture.GetDataWidth(), 0), h = std::max(texture.GetDataHeight(), 0);
    // Each side is halved alone: under a maximum of 1024, 4096 x 512 becomes 1024 x 512. Its
    // blocks then no longer match the source, hence mode 0.
    while (w > maximumSize && w > 4)
    {
      w /= 2;
      mode = 0;
    }
    while (h > maximumSize && h > 4)
    {
      h /= 2;
      mode = 0;
    }
    items[size_t(i)].width = w;
    items[size_t(i)].height = h;
    int format = texture.GetTextureFormat();
    if (format != kTexFormatDXT1 && format != kTexFormatDXT5)
      mode = 0;
    else if (format == kTexFormatDXT5 && mode == 1)
      mode = 2;
    anyMipMaps = anyMipMaps || texture.HasMipMap();
    allMipMaps = allMipMaps && texture.HasMipMap();
  }
  if (anyMipMaps && !allMipMaps)
    mode = 0;

  bool alignTo4 = mode != 0;
  int atlasWidth = 0, atlasHeight = 0;
  if (!PlaceAtlasRectangles(items, maximumSize, padding, alignTo4, atlasWidth, atlasHeight))
    return false;
  if (!alignTo4)
    mode = 0;
  for (size_t i = 0; i < items.size(); ++i)
  {
    const AtlasItem& item = items[i];
    float fw = float(atlasWidth), fh = float(atlasHeight);
    // The padding is left out: 32 texels at x 64 in a 256 wide atlas give x 0.25 and width 0.125.
    outRects[i] = Rectf(item.x / fw, item.y / fh, (item.x + float(item.width)) / fw - item.x / fw, (item.y + float(item.height)) / fh - item.y / fh);
  }

  int format = mode == 1 ? kTexFormatDXT1 : mode == 2 ? kTexFormatDXT5 : kTexFormatARGB32;
  if (!InitTexture(atlasWidth, atlasHeight, format, (anyMipMaps ? kTexInitMipMap : 0) | initFlags, 1))
    return false;
  std::memset(m_ImageData, 0, size_t(m_CompleteImageSize));
  int atlasMips = GetMipmapCount();

  if (mode == 0)
  {
    ImageBuffer scratch;
    for (int i = 0; i < count; ++i)
    {
      Texture2D& texture = *textures[i];
      const AtlasItem& item = items[size_t(i)];
      int levels = std::min(atlasMips, texture.GetMipmapCount());
      for (int j = 0; j < levels; ++j)
      {
        ImageView atlasLevel;
        if (!GetImageReference(&atlasLevel, 0, j))
          break;
        ImageView part = atlasLevel.GetSubView(int(item.x) >> j, int(item.y) >> j, int(item.leafWidth) >> j, int(item.leafHeight) >> j);
        ImageView source;
        if (texture.GetImageReference(&source, 0, j))
          part.BlitAt(0, 0, source);
        else
        {
          // A source without a direct view is extracted to RGBA32 first. The minimum of 1 matters
          // on deep levels, where 20 >> 5 is 0.
          scratch.Reformat(std::max(item.width >> j, 1), std::max(item.height >> j, 1), kTexFormatRGBA32);
          if (scratch.HasData() && texture.ExtractImage(&scratch, 0))
            part.BlitAt(0, 0, scratch);
        }
      }
    }
    return true;
  }

  int blockBytes = format == kTexFormatDXT1 ? 8 : 16;
  for (int i = 0; i < count; ++i)
  {
    Texture2D& texture = *textures[i];
    const AtlasItem& item = items[size_t(i)];
    const uint8_t* source = texture.GetRawImageData(0);
    if (source == nullptr)
    {
      ErrorStringWithInstanceID(FormatToString("Could not read texture data for texture '%s'. Make sure that Read/Write access is enabled in the texture importer advanced settings\n",
                                               texture.GetName()),
                                texture.GetInstanceID());
      // The remaining textures are still copied and the result stays true; this one's area keeps
      // the zeros of the clear.
      continue;
    }
    uint8_t* destination = m_ImageData;
    int x = int(item.x), y = int(item.y), w = int(item.leafWidth), h = int(item.leafHeight);
    int atlasW = atlasWidth, atlasH = atlasHeight, texW = texture.GetDataWidth(), texH = texture.GetDataHeight();
    int levels = std::min(atlasMips, texture.GetMipmapCount());
    for (int j = 0; j < levels; ++j)
    {
      // Whole blocks can only land on multiples of 4: a leaf at x 8 is at 4 on level 1 and at 2 on
      // level 2, where its copy ends.
      if (x % 4 != 0 || y % 4 != 0 || w < 4 || h < 4)
        break;
      // With DXT1, a 256 wide atlas and a leaf at (64, 8), this is block 2 * 64 + 16 = 144, or
      // byte 1152.
      uint8_t* at = destination + (size_t(y / 4) * size_t(atlasW / 4) + size_t(x / 4)) * size_t(blockBytes);
      if (texture.GetTextureFormat() == format)
        CopyCompressedImageToPadded(format, source, texW, texH, at, atlasW, texH, false);
      else
        ExpandDXT1ToDXT5Layout(source, texW, texH, at, atlasW);
      // The steps differ when a DXT1 source goes into a DXT5 atlas, at 8 against 16 bytes a block.
      source += CalculateTextureImageSize64(texW, texH, texture.GetTextureFormat(), 1);
      destination += CalculateTextureImageSize64(atlasW, atlasH, format, 1);
      x /= 2;
      y /= 2;
      w /= 2;
      h /= 2;
      // A level under 4 texels still takes a whole block, so a floor of 4 gives the right level
      // sizes.
      atlasW = std::max(atlasW / 2, 4);
      atlasH = std::max(atlasH / 2, 4);
      texW = std::max(texW / 2, 4);
      texH = std::max(texH / 2, 4);
    }
  }
  return true;
}

bool PackTexturesIntoAtlas(Texture2D& atlas, int maximumSize, int count, Texture2D* const* textures, Rectf* outRects, int padding, bool upload,
                           bool makeNoLongerReadable)
{
  maximumSize = std::min(maximumSize, gGraphicsCaps.maxTextureSize);
  std::vector<Texture2D*> distinct;
  std::vector<int> index(size_t(std::max(count, 0)), -1);
  for (int i = 0; i < count; ++i)
  {
    Texture2D* texture = textures[i];
    if (texture == nullptr)
    {
      outRects[i] = Rectf(0, 0, 0, 0);
      continue;
    }
    auto found = std::find(distinct.begin(), distinct.end(), texture);
    // For a new texture, found is the end, which is the slot push_back fills: A, null, A, B gives
    // 0, -1, 0, 1.
    index[size_t(i)] = int(found - distinct.begin());
    if (found == distinct.end())
      distinct.push_back(texture);
  }
  // With only nulls the packing is skipped, but the upload steps below still run.
  if (!distinct.empty())
  {
    std::vector<Rectf> rects(distinct.size());
    if (!atlas.PackAtlas(maximumSize, int(distinct.size()), distinct.data(), rects.data(), padding, upload ? 0 : kTexInitKeepOldData))
      return false;
    for (int i = 0; i < count; ++i)
      if (index[size_t(i)] >= 0)
        outRects[i] = rects[size_t(index[size_t(i)])];
  }
  if (upload)
  {
    // A compressed atlas already got its levels from the block copy.
    if (!IsCompressedTextureFormat(atlas.GetTextureFormat()))
      atlas.RebuildMips();
    if (makeNoLongerReadable)
    {
      atlas.SetIsReadable(false);
      atlas.SetIsUnreloadable(false);
    }
    atlas.Awake(kAwakeNoReason);
  }
  return true;
}
