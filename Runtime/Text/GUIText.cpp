/*
 * Turns a string into textured quads drawn at the Transform's position, or measures the same
 * layout as a screen rectangle. Drawing settles on a font and material, hands the settings to a
 * TextMeshBuilder, caches the glyphs, builds the vertices and then sets the matrices. Measuring
 * shares the builder setup but scales the bounds by hand, so a change to the view scale in
 * RenderInCamera needs its match in GetScreenRect.
 */
#include "Runtime/Text/GUIText.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <atomic>
#include <cmath>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Transform/Transform.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Text/DrawGUITexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/GUITexture.h"
#include "Runtime/Text/TextMeshBuilder.h"
#include "Runtime/Utilities/LogAssert.h"
#include "Runtime/Graphics/Transform/ComponentTransform.h"

namespace
{
  std::atomic<float> s_WindowWidth{640.0f}, s_WindowHeight{480.0f};
  constexpr unsigned kTextChannels = 9;   // position and first texture coordinate
}

void SetGUIWindowSize(float width, float height)
{
  s_WindowWidth.store(width);
  s_WindowHeight.store(height);
}
Vector2f GetGUIWindowSize() { return Vector2f(s_WindowWidth.load(), s_WindowHeight.load()); }

IMPLEMENT_ENGINE_CLASS(GUIText, nullptr, nullptr)

GUIText::~GUIText() {}

void GUIText::Reset()
{
  Super::Reset();
  m_Anchor = 0;
  m_Alignment = 0;
  m_PixelOffset = Vector2f(0.0f, 0.0f);
  m_LineSpacing = 1.0f;
  m_TabSize = 4.0f;
  m_FontSize = 0;
  m_FontStyle = 0;
  m_PixelCorrect = true;
}

template<class TransferFunction>
void GUIText::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(3);
  TRANSFER(m_Text);
  TRANSFER(m_Anchor);
  TRANSFER(m_Alignment);
  TRANSFER(m_PixelOffset);
  TRANSFER(m_LineSpacing);
  TRANSFER(m_TabSize);
  TRANSFER(m_Font);
  transfer.TransferWithTypeString(m_Material, "m_Material", GetPPtrMaterialTypeName());
  TRANSFER(m_FontSize);
  TRANSFER(m_FontStyle);
  TRANSFER(m_PixelCorrect);
  transfer.AlignTo4();
}

IMPLEMENT_OBJECT_SERIALIZE(GUIText)

Font* GUIText::GetFont() const
{
  if (Font* font = m_Font.Get())
    return font;
  return GetBuiltinFont();
}

void GUIText::SetFont(Font* font) { m_Font.SetInstanceID(font != nullptr ? font->GetInstanceID() : 0); }

Object* GUIText::GetMaterial()
{
  Font* font = nullptr;
  Object* material = nullptr;
  // The return value can be ignored, because a failure leaves material null. Null also comes back
  // on success when no material functions are installed.
  GetFontAndMaterial(font, material);
  return material;
}

// Tries the component's own pair first, then the font's material, then the built-in font and
// material for whatever is still missing. With the built-in pair present, a text whose font is
// dead keeps its own material and draws with the built-in font.
bool GUIText::GetFontAndMaterial(Font*& font, Object*& material)
{
  font = m_Font.Get();
  material = m_Material.Get();
  if (font != nullptr && material != nullptr)
    return true;
  // Without materials the GUI draw binds the font texture itself: a material is
  // only missing when there are materials to have.
  const bool materialsExist = GetGUIMaterialFunctions() != nullptr;
  if (font != nullptr)
  {
    material = font->GetMaterial().Get();
    if (material != nullptr || !materialsExist)
      return true;
  }
  Font* builtin = GetBuiltinFont();
  if (builtin == nullptr)
  {
    ErrorString("Couldn't load default font!");
    font = nullptr;
    material = nullptr;
    return false;
  }
  Object* builtinMaterial = builtin->GetMaterial().Get();
  // With no material functions a null material is a valid result, so this case has to be taken
  // before the error below.
  if (builtinMaterial == nullptr && !materialsExist)
  {
    if (font == nullptr)
      font = builtin;
    return true;
  }
  if (builtinMaterial == nullptr)
  {
    ErrorString("Couldn't load default font material!");
    font = nullptr;
    material = nullptr;
    return false;
  }
  if (font == nullptr)
    font = builtin;
  if (material == nullptr)
    material = builtinMaterial;
  return true;
}

void GUIText::SetupTextMeshBuilder(TextMeshBuilder& builder, Font& font)
{
  // The overrides are cleared on the component itself, so the error is logged once and not at
  // every draw, until a setter brings them back.
  if ((m_FontSize != 0 || m_FontStyle != 0) && !font.IsDynamic())
  {
    ErrorStringObject("Font size and style overrides are only supported for dynamic fonts.", this);
    m_FontSize = 0;
    m_FontStyle = 0;
  }
  builder.SetFont(&font);
  builder.SetText(m_Text);
  builder.SetOffsetZ(0.0f);
  builder.SetAlignment(m_Alignment);
  builder.SetAnchor(m_Anchor);
  // Only scaled text in a non-grid font shrinks to 0.1; with the 0.05 of the view matrix that
  // makes 0.005 before the Transform's scale.
  builder.SetCharacterSize(!m_PixelCorrect && !font.IsGridFont() ? 0.1f : 1.0f);
  builder.SetLineSpacing(m_LineSpacing);
  builder.SetTabWidth(font.GetTabUnitAdvance() * m_TabSize);
  builder.SetPixelCorrect(m_PixelCorrect);
  builder.SetFontSize(m_FontSize);
  builder.SetFontStyle(UInt32(m_FontStyle));
}

void GUIText::RenderInCamera(const Rectf& C)
{
  if (m_Text.empty() || !HasGfxDevice())
    return;
  Font* font = nullptr;
  Object* material = nullptr;
  if (!GetFontAndMaterial(font, material) || font == nullptr)
    return;
  TextMeshBuilder builder;
  SetupTextMeshBuilder(builder, *font);
  // Has to run before Build: packing new glyphs can empty a dynamic font's texture, and quads laid
  // out earlier would point at places that are gone.
  builder.CacheGlyphs();
  SInt32 n = builder.GetTextLength();
  // Room for four vertices and six indices per character, 20 and 30 for five characters; Build
  // reports the counts to draw.
  std::vector<TextMeshVertex> vertices(size_t(n) * 4);
  std::vector<UInt16> indices(size_t(n) * 6);
  SInt32 vertexCount = 0, indexCount = 0;
  AABB bounds;
  builder.Build(vertices.data(), indices.data(), vertexCount, indexCount, bounds);

  GfxDevice& device = GetGfxDevice();
  Transform* transform = ComponentTransform(*this);
  Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
  Matrix4x4f view;
  if (m_PixelCorrect)
  {
    // The scope sets an identity view, so it has to come before SetViewMatrix; its destructor puts
    // the old matrices back on return.
    GUIPixelMatrixScope pixels(C.width, C.height, true);
    float scale = 1.0f / font->GetGridPixelScale();
    // Adding 0.5 before the floor rounds to the nearest whole pixel: position 0.5 in a width of
    // 645 with offset 3 gives 326.
    view.MakeTranslation(Vector3f(std::floor(p.x * C.width + m_PixelOffset.x + 0.5f),
                                  std::floor(p.y * C.height + m_PixelOffset.y + 0.5f), 0.0f));
    view.ScaleColumns(Vector3f(scale, scale, 1.0f));
    device.SetViewMatrix(view);
    DrawGUIGeometry(kTextChannels, vertices.data(), sizeof(TextMeshVertex), vertexCount, indices.data(), indexCount, material,
                    font->GetTexture().Get(), Vector4f(1, 1, 0, 0));
    return;
  }
  // A 1 by 1 projection makes viewport coordinates the drawing units, so text size follows the
  // screen.
  GUIPixelMatrixScope unit(1.0f, 1.0f, false);
  Vector3f lossy = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
  view.MakeTranslation(Vector3f(p.x, p.y, 0.0f));
  view.ScaleColumns(Vector3f(0.05f * lossy.x, 0.05f * lossy.y, 1.0f));
  device.SetViewMatrix(view);
  DrawGUIGeometry(kTextChannels, vertices.data(), sizeof(TextMeshVertex), vertexCount, indices.data(), indexCount, material,
                  font->GetTexture().Get(), Vector4f(1, 1, 0, 0));
}

Rectf GUIText::GetScreenRect(const Rectf& C)
{
  Font* font = GetFont();
  if (m_Text.empty() || font == nullptr)
    return Rectf();
  TextMeshBuilder builder;
  SetupTextMeshBuilder(builder, *font);
  AABB bounds = builder.GetBounds();
  Vector3f c = bounds.center, e = bounds.extent;
  Transform* transform = ComponentTransform(*this);
  Vector3f p = transform != nullptr ? transform->GetPosition() : Vector3f(0, 0, 0);
  Vector2f window = GetGUIWindowSize();
  if (m_PixelCorrect)
  {
    float px = std::floor(window.x * p.x + m_PixelOffset.x + 0.5f);
    float py = std::floor(window.y * p.y + m_PixelOffset.y + 0.5f);
    float g = font->GetGridPixelScale();
    // Bounds are a centre and half sizes, divided by the grid scale while the rounded position is
    // not: with g 2, c.x 40, e.x 40 and px 100, the left edge is 100 and the width 40.
    return Rectf(c.x / g + px - e.x / g, c.y / g + py - e.y / g, 2.0f * e.x / g, 2.0f * e.y / g);
  }
  Vector3f lossy = transform != nullptr ? transform->GetLossyScale() : Vector3f(1, 1, 1);
  float sx = 0.05f * lossy.x, sy = 0.05f * lossy.y;
  float cx = c.x * sx + p.x + m_PixelOffset.x / C.width;
  float cy = c.y * sy + p.y + m_PixelOffset.y / C.height;
  float ex = e.x * sx, ey = e.y * sy;
  return Rectf((cx - ex) * window.x, (cy - ey) * window.y, 2.0f * ex * window.x, 2.0f * ey * window.y);
}
