/*
 * Turns each registered group's screen heights into distances and picks from them, once per
 * culling pass, the levels to draw. Masks, fades and records are three parallel arrays indexed by
 * the same number, so they grow, shrink and move together, with slot 0 left zeroed. AddGroup and
 * RemoveGroup tell the groups their index, SelectLODs fills the masks and fades, and GetLODFade
 * reads the results of the latest pass.
 */
#include "Runtime/Camera/Culling/LODGroupManager.h"
#include <cmath>
#include <cstring>
#include "Runtime/Camera/Culling/CullingParameters.h"
#include "Runtime/Camera/Culling/LODGroup.h"

namespace
{
  LODGroupManager* g_LODGroupManager = nullptr;

  LODGroupRecord ZeroRecord()
  {
    LODGroupRecord record;
    std::memset(&record, 0, sizeof(record));
    return record;
  }

  // Answers -1 for 0; 1 gives 0 and 6 gives 2.
  int HighestBit(uint32_t v)
  {
    int bit = -1;
    while (v != 0)
    {
      v >>= 1;
      ++bit;
    }
    return bit;
  }
}

LODGroupManager& GetLODGroupManager()
{
  // The class initialisation makes it; a pass before that (a test without the
  // registry) still finds an empty manager.
  if (g_LODGroupManager == nullptr)
    CreateLODGroupManager();
  return *g_LODGroupManager;
}

void CreateLODGroupManager()
{
  if (g_LODGroupManager == nullptr)
    g_LODGroupManager = new LODGroupManager();
}

void DestroyLODGroupManager()
{
  delete g_LODGroupManager;
  g_LODGroupManager = nullptr;
}

LODGroupManager::LODGroupManager()
  : m_LODMasks(kMemDynamicArray), m_LODFades(kMemDynamicArray), m_Records(kMemDynamicArray), m_LODBias(1.0f), m_MaximumLODLevel(0)
{
  // Slot 0 is filled at once, so the first group added gets index 1.
  m_LODMasks.push_back(0);
  m_LODFades.push_back(0.0f);
  m_Records.push_back(ZeroRecord());
}

void LODGroupManager::AddGroup(LODGroup& group, const Vector3f& point, float size)
{
  m_LODMasks.push_back(0);
  m_LODFades.push_back(0.0f);
  m_Records.push_back(ZeroRecord());
  int index = int(m_Records.size()) - 1;
  // Writing only the field is enough, since LODGroup::Register puts the index into the nodes right
  // after this call.
  group.SetLODGroupIndexField(index);
  UpdateGroup(index, group, point, size);
}

void LODGroupManager::UpdateGroup(int index, LODGroup& group, const Vector3f& point, float size)
{
  LODGroupRecord& record = m_Records[size_t(index)];
  record.worldReferencePoint = point;
  record.group = &group;
  int count = std::min(group.GetLODCount(), kMaximumLODLevels);
  record.lodCount = count;
  float largest = 0.0f;
  for (int j = 0; j < count; ++j)
  {
    // The distance at which the object's share of the view falls to the level's height, for a view
    // one unit high at distance 1. Size 2 with height 0.5 gives 4.
    record.lodDistances[j] = size / group.GetLOD(j).screenRelativeHeight;
    largest = std::max(largest, record.lodDistances[j]);
  }
  // Beyond the largest distance no level can match, so the perspective pass can reject the group
  // with one comparison and no square root.
  record.cullDistanceSqr = largest * largest;
  float t = group.GetScreenRelativeTransitionHeight();
  if (t > 0.00001f && count > 0)
  {
    float h0 = group.GetLOD(0).screenRelativeHeight;
    // Width of the cross-fade band, in the same unit as the level distances: size 1, first height
    // 0.5 and transition 0.1 give 2.5 - 2 = 0.5.
    record.fadeDistance = size / (h0 - t) - size / h0;
  }
  else
    record.fadeDistance = 0.0f;
  // A band wider than nothing only: a negative width would fade backwards.
  if (!(record.fadeDistance > 0.0f))
    record.fadeDistance = 0.0f;
}

void LODGroupManager::RemoveGroup(LODGroup& group)
{
  int i = group.GetLODGroupIndex();
  int last = int(m_Records.size()) - 1;
  // Slot 0 is never removed, and a group without a record only has its index set back to -1.
  if (i <= 0 || i > last)
  {
    group.SetLODGroupIndexField(-1);
    return;
  }
  m_LODMasks[size_t(i)] = m_LODMasks[size_t(last)];
  m_LODFades[size_t(i)] = m_LODFades[size_t(last)];
  m_LODMasks.pop_back();
  m_LODFades.pop_back();
  // The last record fills the gap and its group is told the new index, which also corrects its
  // renderers' nodes. With records 0 to 3, removing 1 moves 3 into slot 1.
  if (i != last)
  {
    m_Records[size_t(i)] = m_Records[size_t(last)];
    m_Records[size_t(i)].group->SetLODGroupIndex(i);
  }
  m_Records.pop_back();
  group.SetLODGroupIndexField(-1);
}

const uint8_t* LODGroupManager::SelectLODs(const CullingParameters& p)
{
  double viewHeight;
  if (p.isOrthographic)
    viewHeight = 2.0 * double(p.orthoSize);
  else
    viewHeight = 2.0 * double(std::tan(p.lodFieldOfView / 360.0f * 2.0f * 3.14159265358979323846f * 0.5f));
  // A larger bias shrinks the effective view height, so detailed levels last longer. A 90 degree
  // field gives 2 x tan 45 = 2, and a bias of 2 turns that into 1.
  float r = float(viewHeight) / m_LODBias;
  const int maxLevel = m_MaximumLODLevel;
  // A level outside the eight bits selects nothing rather than shifting out of range.
  const bool levelValid = maxLevel >= 0 && maxLevel < kMaximumLODLevels;
  const uint32_t firstBit = levelValid ? (1u << maxLevel) : 0u;
  for (size_t k = 1; k < m_Records.size(); ++k)
  {
    const LODGroupRecord& record = m_Records[k];
    uint32_t mask = 0;
    float fade = 0.0f;
    if (levelValid)
    {
      if (p.isOrthographic)
      {
        // Levels before the maximum are passed over, and the bit for level j is still 1 << j. A
        // group with no level from there on keeps mask 0.
        for (int j = maxLevel; j < record.lodCount; ++j)
        {
          uint32_t bit = firstBit << (j - maxLevel);
          if (record.lodDistances[j] > r)
          {
            float diff = record.lodDistances[j] - r;
            if (record.fadeDistance > diff)
            {
              // Within the band before a level ends, the next level is drawn too. The fade falls
              // from 1 to 0 as the end nears: a band of 0.5 with 0.1 left gives 0.2.
              mask = bit | (bit << 1);
              fade = diff / record.fadeDistance;
            }
            else
            {
              mask = bit;
              fade = 1.0f;
            }
            break;
          }
        }
      }
      else
      {
        // Squared distance times the squared view height, to be compared with squared level
        // distances. With r = 2, a group 3 units away has s2 = 36 and needs a level distance above
        // 6.
        float s2 = SqrMagnitude(record.worldReferencePoint - p.lodPosition) * r * r;
        if (!(s2 > record.cullDistanceSqr))
        {
          for (int j = maxLevel; j < record.lodCount; ++j)
          {
            uint32_t bit = firstBit << (j - maxLevel);
            float d = record.lodDistances[j];
            if (d * d > s2)
            {
              mask = bit;
              fade = 1.0f;
              if (record.fadeDistance != 0.0f)
              {
                // The band is measured in plain distances, so the root is taken only for a group
                // that fades.
                float diff = d - std::sqrt(s2);
                if (record.fadeDistance > diff)
                {
                  mask = bit | (bit << 1);
                  fade = diff / record.fadeDistance;
                }
              }
              break;
            }
          }
        }
      }
    }
    // Level 7 has no neighbour in eight bits; the extra bit is cut off here.
    m_LODMasks[k] = uint8_t(mask);
    m_LODFades[k] = fade;
  }
  return m_LODMasks.data();
}

float LODGroupManager::GetLODFade(int k, int m) const
{
  if (m == 0 || k < 0 || size_t(k) >= m_LODMasks.size())
    return 0.999f;
  uint32_t sel = m_LODMasks[size_t(k)];
  // A renderer present in every selected level needs no fade. An empty selection also returns
  // here, so HighestBit below is never given 0.
  if ((sel & uint32_t(m)) == sel)
    return 0.999f;
  int hi = HighestBit(sel);
  uint32_t hiBit = 1u << hi;
  uint32_t testBit = sel == hiBit ? hiBit : (hiBit >> 1);
  // During a fade testBit is the nearer level, whose renderers take the stored fade while those of
  // the next take the rest. A fade of 0.2 gives them 0.2 and 0.8.
  float value = (uint32_t(m) & testBit) != 0 ? m_LODFades[size_t(k)] : 1.0f - m_LODFades[size_t(k)];
  if (value < 0.0f)
    value = 0.0f;
  if (value > 0.999f)
    value = 0.999f;
  return value;
}
