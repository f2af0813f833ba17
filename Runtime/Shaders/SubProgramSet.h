#pragma once
// A pass's programs of one kind (vertex or fragment): the variants written for the
// current graphics API, one per keyword combination, and the choice among them for
// the keywords switched on.

#include <cstdint>
#include <vector>
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Utilities/RefCountedObject.h"

class SubProgram;
class ShaderErrors;
struct ParsedProgram;
struct ParsedSubProgram;
class PropertySheet;

class SubProgramSet : public RefCountedObject
{
public:
  struct Variant
  {
    SubProgram* program;
    uint64_t keywordMask;
    ShaderChannelAssigns channels;
    bool selectable;   // false: needs a keyword the registry could not hold
  };

  SubProgramSet() = default;
  ~SubProgramSet() override;

  // Null is ignored; a program the device could not make marks the set failed and
  // is destroyed.
  void Add(SubProgram* program, uint64_t keywordMask, const ShaderChannelAssigns& channels, bool selectable = true);
  bool IsUsable() const { return m_HasAny && !m_SomeFailed; }
  bool HasAny() const { return m_HasAny; }
  bool SomeFailed() const { return m_SomeFailed; }
  bool HasShadowVariants() const { return m_HasShadowVariants; }
  void ComputeShadowFlag();
  void MergeChannels(ShaderChannelAssigns& passChannels);
  // Texture parameters i of every variant bind uv0 to 5 + i unless their texgen
  // (from the sheet) makes their coordinates.
  void CollectTextureChannels(ShaderChannelAssigns& channels, const PropertySheet* sheet) const;

  // The variant for the global keywords: +1 for each of its keywords that is on,
  // -16 for each that is off; the first best wins. Cached on the keyword mask.
  SubProgram* SelectVariant();
  int GetCachedIndex() const { return m_CachedIndex; }
  const std::vector<Variant>& GetVariants() const { return m_Variants; }

private:
  std::vector<Variant> m_Variants;
  uint64_t m_CachedKeywordMask = 0;
  int m_CachedIndex = -1;
  bool m_HasAny = false;
  bool m_SomeFailed = false;
  bool m_HasShadowVariants = false;
};

// One variant's program, or null when its text is not for the current renderer.
// Register, unit and row numbers out of range fail it with "Shader program had errors".
SubProgram* BuildSubProgram(const ParsedSubProgram& parsed, ShaderErrors& errors, ShaderChannelAssigns& channels);
// Every variant of a Program block; the caller holds the one reference.
SubProgramSet* BuildSubProgramSet(const ParsedProgram& parsed, ShaderErrors& errors);
