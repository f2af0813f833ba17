#pragma once
// A material's saved property values, keyed by property id, as its file stores
// them and scripts change them; independent of the shader (it may hold names the
// shader does not declare). Colours are kept as written (gamma values).

#include <map>
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeTraits.h"
#include "Runtime/Utilities/EngineString.h"

class PropertySheet;
class Texture;
struct TexEnvTextureInfo;

// What a texture environment binds of a texture.
void MakeTexEnvTextureInfo(const Texture& texture, TexEnvTextureInfo& info);
// The sRGB curve on R, G and B whatever the active colour space; alpha unchanged.
ColorRGBAf GammaToLinearSpaceColor(const ColorRGBAf& color);
float GammaToLinearCurve(float value);

// A property id is stored as its name and turned back into an id when read.
template<>
struct SerializeTraits<FastPropertyName>
{
  static const char* GetTypeString(const FastPropertyName*) { return "FastPropertyName"; }
  template<class TransferFunction>
  static void Transfer(FastPropertyName& data, TransferFunction& transfer)
  {
    EngineString name;
    // -1 is stored as the empty name it is read from: its display name would come
    // back as a new id, beside a real property of that name.
    if constexpr (!TransferFunction::kIsReading)
    {
      if (data.index != -1)
        name = data.GetName();
    }
    transfer.Transfer(name, "name");
    if constexpr (TransferFunction::kIsReading)
      data.Init(name.c_str());
  }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 4;
  static constexpr size_t kSwapUnit = 0;
};

struct FastPropertyNameLess
{
  bool operator()(const FastPropertyName& a, const FastPropertyName& b) const { return a.index < b.index; }
};

struct ZentuTexEnv
{
  Vector2f m_Scale = Vector2f(1.0f, 1.0f);
  Vector2f m_Offset = Vector2f(0.0f, 0.0f);
  Vector2f pivot = Vector2f(0.0f, 0.0f);   // not stored
  float rotation = 0.0f;                    // degrees; not stored
  PPtr<Texture> m_Texture;

  static const char* GetTypeString() { return "ZentuTexEnv"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);
};

class ZentuPropertySheet
{
public:
  template<class T>
  using PropertyMap = std::map<FastPropertyName, T, FastPropertyNameLess, STLAllocator<std::pair<const FastPropertyName, T>, kMemRenderer> >;
  typedef PropertyMap<ZentuTexEnv> TexEnvMap;
  typedef PropertyMap<float> FloatMap;
  typedef PropertyMap<ColorRGBAf> ColorMap;

  static const char* GetTypeString() { return "ZentuPropertySheet"; }
  template<class TransferFunction> void Transfer(TransferFunction& transfer);

  // The entry of the id, added with the defaults when absent.
  ZentuTexEnv& GetOrAddTexEnv(const FastPropertyName& id) { return m_TexEnvs[id]; }

  // The saved values of the properties the sheet holds; other entries stay here.
  void ApplyToPropertySheet(PropertySheet& sheet) const;
  // Adds the sheet's properties this set lacks, never changing an entry it has.
  void AddShaderDefaults(const PropertySheet& sheet);
  // Every entry of other overwrites the entry of the same id; the rest stay.
  void CopyFrom(const ZentuPropertySheet& other);
  void Clear();

  TexEnvMap m_TexEnvs;
  FloatMap m_Floats;
  ColorMap m_Colors;
};
