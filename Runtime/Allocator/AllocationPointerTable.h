#pragma once
// Exact set of live block addresses, one bit per 4-byte-aligned address. The low
// 32 bits of an address walk a four-level radix tree; the upper 32 bits pick the
// tree's region from a growable hash directory, so any 64-bit address can be kept.
// Nodes exist only while something below them is recorded. Not thread-safe: the
// owning allocator locks around it. Its memory comes from the C runtime directly.

#include <cstddef>
#include <cstdint>

class AllocationPointerTable
{
public:
  AllocationPointerTable() = default;
  ~AllocationPointerTable();
  AllocationPointerTable(const AllocationPointerTable&) = delete;
  AllocationPointerTable& operator=(const AllocationPointerTable&) = delete;

  // False when the nodes for it could not be had (nothing changed then).
  bool Insert(const void* ptr);
  // False when ptr was not recorded.
  bool Remove(const void* ptr);
  bool Contains(const void* ptr) const;

  // Bytes held by the tree nodes (the region directory is not counted).
  size_t GetNodeBytes() const { return m_NodeBytes; }
  size_t GetRegionCount() const { return m_RegionCount; }

private:
  struct Leaf { uint32_t words[64]; uint32_t count; };
  struct Level3 { Leaf* children[32]; uint32_t count; };
  struct Level2 { Level3* children[128]; uint32_t count; };
  struct Level1 { Level2* children[128]; uint32_t count; };
  struct Region { uint32_t key; uint32_t inUse; Level1* root; };

  Region* FindRegion(uint32_t key) const;
  Region* FindOrAddRegion(uint32_t key);
  bool GrowRegions();
  void* NewNode(size_t size);
  void DeleteNode(void* node, size_t size);

  Region* m_Regions = nullptr;
  uint32_t m_RegionCapacity = 0;   // power of two
  uint32_t m_RegionCount = 0;
  mutable Region* m_LastRegion = nullptr;
  size_t m_NodeBytes = 0;
};
