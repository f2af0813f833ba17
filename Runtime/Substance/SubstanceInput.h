#pragma once
// One input of a procedural graph as a ProceduralMaterial stores it: its value, range,
// enumeration and the flags that drive what the next generation pushes.
#include <set>
#include <vector>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Utilities/EngineString.h"

class Texture2D;

// The object of an instance ID: the live one, else loaded from its file.
inline Object* FindOrLoadObject(int instanceID)
{
  Object* object = instanceID != 0 ? FindObjectByInstanceID(instanceID) : nullptr;
  return object != nullptr ? object : LoadObjectByInstanceID(instanceID);
}

struct SubstanceValue
{
  float scalar[4] = {0, 0, 0, 0};
  PPtr<Texture2D> texture;

  static const char* GetTypeString() { return "SubstanceValue"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(scalar[0], "scalar[0]");
    transfer.Transfer(scalar[1], "scalar[1]");
    transfer.Transfer(scalar[2], "scalar[2]");
    transfer.Transfer(scalar[3], "scalar[3]");
    transfer.Transfer(texture, "texture");
  }
};

struct SubstanceEnumItem
{
  int value = 0;
  EngineString text;

  static const char* GetTypeString() { return "SubstanceEnumItem"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(value, "value");
    transfer.Transfer(text, "text");
  }
};

enum SubstanceInputFlags : unsigned
{
  kSubstanceInputNoHint = 1,
  kSubstanceInputModified = 2,
  kSubstanceInputCached = 4,
  kSubstanceInputMustPush = 8,
  kSubstanceInputClamp = 0x10
};

// The property types scripts see; the player treats these two itself.
enum { kSubstancePropertyEnum = 7, kSubstancePropertyTexture = 8 };

// Components of an engine input type: 0 and 4 one, 1 and 8 two, 2 and 9 three, 3 and 10 four.
int SubstanceComponentCount(int internalType);
bool SubstanceIsIntegerType(int internalType);

struct SubstanceInput
{
  EngineString name;
  EngineString group;
  int type = 1;
  SubstanceValue value;
  int internalType = 0;
  unsigned internalIndex = 0;
  unsigned internalIdentifier = 0;
  unsigned runtimeIdentifier = 0;   // not stored
  float minimum = -3.4028235e38f;
  float maximum = 3.4028235e38f;
  float step = 0.0f;
  unsigned flags = kSubstanceInputMustPush;
  std::set<unsigned> alteredTexturesUID;
  std::vector<SubstanceEnumItem> enumValues;

  // Snaps an enumeration to a known item, rounds integers and clamps to the range.
  void ClampValue(SubstanceValue& value) const;

  static const char* GetTypeString() { return "SubstanceInput"; }
  template<class TransferFunction>
  void Transfer(TransferFunction& transfer)
  {
    transfer.Transfer(name, "name");
    transfer.Transfer(group, "group");
    transfer.Transfer(type, "type");
    transfer.Transfer(value, "value");
    transfer.Transfer(internalType, "internalType");
    transfer.Transfer(internalIndex, "internalIndex");
    transfer.Transfer(internalIdentifier, "internalIdentifier");
    transfer.Transfer(minimum, "minimum");
    transfer.Transfer(maximum, "maximum");
    transfer.Transfer(step, "step");
    transfer.Transfer(flags, "flags");
    transfer.Transfer(alteredTexturesUID, "alteredTexturesUID");
    transfer.Transfer(enumValues, "enumValues");
    if constexpr (TransferFunction::kIsReading)
      flags = (flags & ~unsigned(kSubstanceInputCached)) | kSubstanceInputMustPush;
  }
};
