#include "Runtime/Allocator/AllocationPointerTable.h"
#include "Platform/WinAPI/PlatformMemory.h"

namespace
{
inline uint32_t RegionHash(uint32_t key, uint32_t mask) { return (key * 0x9E3779B1u >> 7) & mask; }
}

AllocationPointerTable::~AllocationPointerTable()
{
  for (uint32_t r = 0; r < m_RegionCapacity; ++r)
  {
    Level1* l1 = m_Regions[r].root;
    if (l1 == nullptr)
      continue;
    for (Level2* l2 : l1->children)
    {
      if (l2 == nullptr)
        continue;
      for (Level3* l3 : l2->children)
      {
        if (l3 == nullptr)
          continue;
        for (Leaf* leaf : l3->children)
          PlatformFree(leaf);
        PlatformFree(l3);
      }
      PlatformFree(l2);
    }
    PlatformFree(l1);
  }
  PlatformFree(m_Regions);
}

void* AllocationPointerTable::NewNode(size_t size)
{
  void* node = PlatformCalloc(1, size);
  if (node != nullptr)
    m_NodeBytes += size;
  return node;
}

void AllocationPointerTable::DeleteNode(void* node, size_t size)
{
  PlatformFree(node);
  m_NodeBytes -= size;
}

AllocationPointerTable::Region* AllocationPointerTable::FindRegion(uint32_t key) const
{
  if (m_LastRegion != nullptr && m_LastRegion->key == key)
    return m_LastRegion;
  if (m_RegionCapacity == 0)
    return nullptr;
  uint32_t mask = m_RegionCapacity - 1;
  for (uint32_t i = RegionHash(key, mask);; i = (i + 1) & mask)
  {
    Region& region = m_Regions[i];
    if (!region.inUse)
      return nullptr;
    if (region.key == key)
    {
      m_LastRegion = &region;
      return &region;
    }
  }
}

bool AllocationPointerTable::GrowRegions()
{
  uint32_t capacity = m_RegionCapacity == 0 ? 16 : m_RegionCapacity * 2;
  Region* regions = static_cast<Region*>(PlatformCalloc(capacity, sizeof(Region)));
  if (regions == nullptr)
    return false;
  uint32_t mask = capacity - 1;
  for (uint32_t r = 0; r < m_RegionCapacity; ++r)
  {
    const Region& old = m_Regions[r];
    if (!old.inUse)
      continue;
    uint32_t i = RegionHash(old.key, mask);
    while (regions[i].inUse)
      i = (i + 1) & mask;
    regions[i] = old;
  }
  PlatformFree(m_Regions);
  m_Regions = regions;
  m_RegionCapacity = capacity;
  m_LastRegion = nullptr;
  return true;
}

AllocationPointerTable::Region* AllocationPointerTable::FindOrAddRegion(uint32_t key)
{
  if (Region* region = FindRegion(key))
    return region;
  // Keys stay once made (a 4 GB range that held blocks is likely to again); the
  // directory is kept at most half full.
  if ((m_RegionCount + 1) * 2 > m_RegionCapacity && !GrowRegions())
    return nullptr;
  uint32_t mask = m_RegionCapacity - 1;
  uint32_t i = RegionHash(key, mask);
  while (m_Regions[i].inUse)
    i = (i + 1) & mask;
  m_Regions[i].key = key;
  m_Regions[i].inUse = 1;
  m_Regions[i].root = nullptr;
  ++m_RegionCount;
  m_LastRegion = &m_Regions[i];
  return &m_Regions[i];
}

bool AllocationPointerTable::Insert(const void* ptr)
{
  uint64_t address = reinterpret_cast<uintptr_t>(ptr);
  if (address & 3)
    return false;
  uint32_t low = static_cast<uint32_t>(address);
  Region* region = FindOrAddRegion(static_cast<uint32_t>(address >> 32));
  if (region == nullptr)
    return false;

  unsigned i1 = (low >> 25) & 127, i2 = (low >> 18) & 127, i3 = (low >> 13) & 31;
  unsigned word = (low >> 7) & 63, bit = (low >> 2) & 31;

  // Make the missing nodes first so that a failure leaves the tree as it was.
  Level1* l1 = region->root;
  bool newL1 = false, newL2 = false, newL3 = false;
  if (l1 == nullptr)
  {
    if ((l1 = static_cast<Level1*>(NewNode(sizeof(Level1)))) == nullptr)
      return false;
    newL1 = true;
  }
  Level2* l2 = l1->children[i1];
  if (l2 == nullptr && (l2 = static_cast<Level2*>(NewNode(sizeof(Level2)))) != nullptr)
    newL2 = true;
  Level3* l3 = l2 ? l2->children[i2] : nullptr;
  if (l2 != nullptr && l3 == nullptr && (l3 = static_cast<Level3*>(NewNode(sizeof(Level3)))) != nullptr)
    newL3 = true;
  Leaf* leaf = l3 ? l3->children[i3] : nullptr;
  bool newLeaf = false;
  if (l3 != nullptr && leaf == nullptr && (leaf = static_cast<Leaf*>(NewNode(sizeof(Leaf)))) != nullptr)
    newLeaf = true;
  if (leaf == nullptr)
  {
    if (newL3) DeleteNode(l3, sizeof(Level3));
    if (newL2) DeleteNode(l2, sizeof(Level2));
    if (newL1) DeleteNode(l1, sizeof(Level1));
    return false;
  }
  (void)newLeaf;
  region->root = l1;
  l1->children[i1] = l2;
  l2->children[i2] = l3;
  l3->children[i3] = leaf;

  uint32_t mask = 1u << bit;
  if (leaf->words[word] & mask)
    return true;
  leaf->words[word] |= mask;
  ++leaf->count;
  ++l3->count;
  ++l2->count;
  ++l1->count;
  return true;
}

bool AllocationPointerTable::Remove(const void* ptr)
{
  uint64_t address = reinterpret_cast<uintptr_t>(ptr);
  if (address & 3)
    return false;
  uint32_t low = static_cast<uint32_t>(address);
  Region* region = FindRegion(static_cast<uint32_t>(address >> 32));
  if (region == nullptr || region->root == nullptr)
    return false;
  unsigned i1 = (low >> 25) & 127, i2 = (low >> 18) & 127, i3 = (low >> 13) & 31;
  unsigned word = (low >> 7) & 63, bit = (low >> 2) & 31;
  Level1* l1 = region->root;
  Level2* l2 = l1->children[i1];
  if (l2 == nullptr) return false;
  Level3* l3 = l2->children[i2];
  if (l3 == nullptr) return false;
  Leaf* leaf = l3->children[i3];
  if (leaf == nullptr) return false;
  uint32_t mask = 1u << bit;
  if ((leaf->words[word] & mask) == 0)
    return false;
  leaf->words[word] &= ~mask;
  if (--leaf->count == 0) { DeleteNode(leaf, sizeof(Leaf)); l3->children[i3] = nullptr; }
  if (--l3->count == 0) { DeleteNode(l3, sizeof(Level3)); l2->children[i2] = nullptr; }
  if (--l2->count == 0) { DeleteNode(l2, sizeof(Level2)); l1->children[i1] = nullptr; }
  if (--l1->count == 0) { DeleteNode(l1, sizeof(Level1)); region->root = nullptr; }
  return true;
}

bool AllocationPointerTable::Contains(const void* ptr) const
{
  uint64_t address = reinterpret_cast<uintptr_t>(ptr);
  if (address & 3)
    return false;
  uint32_t low = static_cast<uint32_t>(address);
  const Region* region = FindRegion(static_cast<uint32_t>(address >> 32));
  if (region == nullptr || region->root == nullptr)
    return false;
  const Level2* l2 = region->root->children[(low >> 25) & 127];
  if (l2 == nullptr) return false;
  const Level3* l3 = l2->children[(low >> 18) & 127];
  if (l3 == nullptr) return false;
  const Leaf* leaf = l3->children[(low >> 13) & 31];
  if (leaf == nullptr) return false;
  return (leaf->words[(low >> 7) & 63] >> ((low >> 2) & 31)) & 1;
}
