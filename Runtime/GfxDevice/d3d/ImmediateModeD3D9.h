#pragma once
// Immediate-mode geometry of the Direct3D 9 device: 124-byte vertices (position,
// normal, colour, eight coordinate sets) gathered and drawn from a buffer of their
// own, a batch ending at the first whole primitive from 8188 vertices on (triangles
// 8190, the rest 8188).

#include <cstddef>
#include <cstdint>
#include <vector>
#include "Platform/Direct3D9/D3D9Interfaces.h"

struct ImmediateVertexD3D9
{
  float position[3];
  float normal[3];
  uint32_t color;   // D3DCOLOR
  float texCoords[8][3];
};
static_assert(sizeof(ImmediateVertexD3D9) == 124, "immediate vertices are 124 bytes");

struct ImmediateModeD3D9
{
  enum { kMaxVertices = 8190, kMaxQuadVertices = 8188 };
  int mode = 0;
  ImmediateVertexD3D9 current{};
  std::vector<ImmediateVertexD3D9> vertices;
  IDirect3DVertexBuffer9* buffer = nullptr;
  IDirect3DIndexBuffer9* quadIndices = nullptr;
  IDirect3DVertexDeclaration9* declaration = nullptr;

  ~ImmediateModeD3D9();
  // Whether the gathered vertices end on a whole primitive at the batch limit.
  bool Full() const;
  // Vertices a batch of the kind must carry over to the next one (strips: the last two).
  size_t CarriedOver() const;
  bool Prepare(IDirect3DDevice9* device);
};
