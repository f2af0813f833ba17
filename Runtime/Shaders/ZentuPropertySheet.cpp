/*
 * Holds a material's saved values by property id and moves them between the serialized file, this
 * set and the PropertySheet of a shader. Transfer reads or writes the maps, ApplyToPropertySheet
 * pushes values into the properties the sheet already has, and AddShaderDefaults goes the other
 * way to fill gaps. The gamma to linear conversion is made only on the way into the sheet, so
 * m_Colors does not depend on the active colour space.
 */
#include "Runtime/Shaders/ZentuPropertySheet.h"

#include <cmath>
#include <type_traits>
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Settings/PlayerSettings.h"
#include "Runtime/Shaders/TextureBinding.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryReadSwapped.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/PPtrVisitor.h"
#include "Runtime/Serialize/TransferFunctions/SafeBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"

template<class TransferFunction>
void ZentuTexEnv::Transfer(TransferFunction& transfer)
{
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    // The texture is reported, never replaced.
    PPtr<Texture> copy = m_Texture;
    transfer.Transfer(copy, "m_Texture");
  }
  else
    transfer.Transfer(m_Texture, "m_Texture");
  transfer.Transfer(m_Scale, "m_Scale");
  transfer.Transfer(m_Offset, "m_Offset");
}

template<class TransferFunction>
void ZentuPropertySheet::Transfer(TransferFunction& transfer)
{
  transfer.DeclareVersion(2);
  // Another stored version leaves the set as it was.
  if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
    if (!transfer.IsStoredVersionCurrent())
      return;
  if constexpr (TransferFunction::kIsPPtrVisitor)
  {
    // Only the texture entries can hold object references, so the visitor skips floats, colours
    // and the keys.
    for (auto& entry : m_TexEnvs)
      entry.second.Transfer(transfer);
    return;
  }
  transfer.Transfer(m_TexEnvs, "m_TexEnvs");
  transfer.Transfer(m_Floats, "m_Floats");
  transfer.Transfer(m_Colors, "m_Colors");
}

// The templates are defined in this source file, so a further transfer class links only if it is
// listed here.
#define INSTANTIATE_SAVED_PROPERTIES(T) \
  template void ZentuTexEnv::Transfer<T>(T&); \
  template void ZentuPropertySheet::Transfer<T>(T&);
INSTANTIATE_SAVED_PROPERTIES(TypeTreeGenerator)
INSTANTIATE_SAVED_PROPERTIES(DirectBinaryRead)
INSTANTIATE_SAVED_PROPERTIES(DirectBinaryReadSwapped)
INSTANTIATE_SAVED_PROPERTIES(DirectBinaryWrite)
INSTANTIATE_SAVED_PROPERTIES(PPtrVisitor)
INSTANTIATE_SAVED_PROPERTIES(SafeBinaryRead)
#undef INSTANTIATE_SAVED_PROPERTIES

void ZentuPropertySheet::CopyFrom(const ZentuPropertySheet& other)
{
  if (&other == this)
    return;
  // Whole entries are copied, so pivot and rotation come along although Transfer does not store
  // them.
  for (const auto& entry : other.m_TexEnvs)
    m_TexEnvs[entry.first] = entry.second;
  for (const auto& entry : other.m_Floats)
    m_Floats[entry.first] = entry.second;
  for (const auto& entry : other.m_Colors)
    m_Colors[entry.first] = entry.second;
}

void ZentuPropertySheet::Clear()
{
  m_TexEnvs.clear();
  m_Floats.clear();
  m_Colors.clear();
}

float GammaToLinearCurve(float value)
{
  // Zero and negative values take the straight segment too, which keeps them out of pow. For
  // example 0.04045 gives about 0.00313, while 0.5 goes to the next branch and gives about 0.214.
  if (value <= 0.04045f)
    return value / 12.92f;
  if (value < 1.0f)
    return std::pow((value + 0.055f) / 1.055f, 2.4f);
  // From 1 upwards the offset is left out; both forms give 1 at 1, so the curve has no jump there,
  // and 2 becomes about 5.28.
  return std::pow(value, 2.4f);
}

ColorRGBAf GammaToLinearSpaceColor(const ColorRGBAf& c)
{
  return ColorRGBAf(GammaToLinearCurve(c.r), GammaToLinearCurve(c.g), GammaToLinearCurve(c.b), c.a);
}

void MakeTexEnvTextureInfo(const Texture& texture, TexEnvTextureInfo& info)
{
  // The resampled copy of a texture that is not a power of two (the padded one is for
  // pixel-exact reads), and the link that brings later UV scale and mip bias changes.
  info = GetTexEnvTextureInfo(const_cast<Texture&>(texture));
}

void ZentuPropertySheet::ApplyToPropertySheet(PropertySheet& sheet) const
{
  // Only what the shader declares takes saved values; the rest stays here.
  std::vector<std::pair<int, float> > floats;
  // Matches are gathered first and set afterwards, so the sheet is not changed while ForEachFloat
  // walks it; the vectors and textures below follow the same order.
  sheet.ForEachFloat([&](int id, float) {
    FastPropertyName name;
    name.index = id;
    auto it = m_Floats.find(name);
    if (it != m_Floats.end())
      floats.push_back(std::make_pair(id, it->second));
  });
  for (const auto& f : floats)
    sheet.SetFloat(f.first, f.second);

  const bool linear = GetActiveColorSpace() == 1;
  std::vector<std::pair<int, ColorRGBAf> > colors;
  sheet.ForEachVector([&](int id, const Vector4f&, bool) {
    FastPropertyName name;
    name.index = id;
    auto it = m_Colors.find(name);
    if (it != m_Colors.end())
      colors.push_back(std::make_pair(id, it->second));
  });
  for (const auto& c : colors)
  {
    // Only properties the sheet marks as colours are converted; a plain vector component of 0.5
    // stays 0.5 even in linear space.
    ColorRGBAf value = linear && sheet.IsColorProperty(c.first) ? GammaToLinearSpaceColor(c.second) : c.second;
    sheet.SetVector(c.first, Vector4f(value.r, value.g, value.b, value.a));
  }

  std::vector<int> textures;
  sheet.ForEachTexEnv([&](int id, const TexEnv&) { textures.push_back(id); });
  for (int id : textures)
  {
    FastPropertyName name;
    name.index = id;
    auto it = m_TexEnvs.find(name);
    if (it == m_TexEnvs.end())
      continue;
    const ZentuTexEnv& env = it->second;
    // A texture that resolves to null still reaches the call below, as a null info with the saved
    // scale and offset.
    Texture* texture = env.m_Texture.Get();
    TexEnvTextureInfo info;
    if (texture != nullptr)
      MakeTexEnvTextureInfo(*texture, info);
    sheet.SetTextureWithTransform(id, texture != nullptr ? &info : nullptr, env.m_Scale, env.m_Offset, env.pivot, env.rotation);
  }
}

void ZentuPropertySheet::AddShaderDefaults(const PropertySheet& sheet)
{
  sheet.ForEachFloat([&](int id, float value) {
    FastPropertyName name;
    name.index = id;
    m_Floats.insert(std::make_pair(name, value));
  });
  sheet.ForEachVector([&](int id, const Vector4f& value, bool companion) {
    // Companion vectors would otherwise be saved as if they were colours of their own.
    if (companion)
      return;
    FastPropertyName name;
    name.index = id;
    m_Colors.insert(std::make_pair(name, ColorRGBAf(value.x, value.y, value.z, value.w)));
  });
  sheet.ForEachTexEnv([&](int id, const TexEnv& texEnv) {
    FastPropertyName name;
    name.index = id;
    if (m_TexEnvs.count(name) != 0)
      return;
    const Matrix4x4f& m = texEnv.GetMatrix();
    ZentuTexEnv env;
    // Scale sits on the diagonal and offset in the fourth column: u * 2 + 0.5 has 2 at (0, 0) and
    // 0.5 at (0, 3). The texture is not copied, so env.m_Texture stays empty.
    env.m_Scale = Vector2f(m.Get(0, 0), m.Get(1, 1));
    env.m_Offset = Vector2f(m.Get(0, 3), m.Get(1, 3));
    m_TexEnvs.insert(std::make_pair(name, env));
  });
}
