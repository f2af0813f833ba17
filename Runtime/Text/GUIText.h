#pragma once
// A string drawn at a viewport point given by the Transform: pixel-exact (the
// default) or scaled with the screen.

#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/SerializeTraitsMath.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"
#include "Runtime/Text/GUIElement.h"

class Font;
class TextMeshBuilder;

class GUIText : public GUIElement
{
  DECLARE_ENGINE_CLASS(GUIText, GUIElement, 132)
  DECLARE_OBJECT_SERIALIZE()
public:
  GUIText(MemoryLabel label, CreationKind kind) : GUIElement(label, kind) {}
  ~GUIText() override;

  void Reset() override;
  void RenderInCamera(const Rectf& cameraPixelRect) override;
  Rectf GetScreenRect(const Rectf& cameraPixelRect) override;

  const EngineString& GetText() const { return m_Text; }
  void SetText(const EngineString& text) { m_Text = text; }
  Font* GetFont() const;
  void SetFont(Font* font);
  // By instance ID, alive or not (a dead one falls back to the built-in font).
  void SetFontInstanceID(int id) { m_Font.SetInstanceID(id); }
  Object* GetMaterial();
  void SetMaterial(Object* material) { m_Material.SetInstanceID(material != nullptr ? material->GetInstanceID() : 0); }
  // The font and material to draw with; false (and logged) when the built-in ones are missing.
  bool GetFontAndMaterial(Font*& font, Object*& material);
  void SetupTextMeshBuilder(TextMeshBuilder& builder, Font& font);

  SInt16 GetAnchor() const { return m_Anchor; }
  void SetAnchor(SInt16 anchor) { m_Anchor = anchor; }
  SInt16 GetAlignment() const { return m_Alignment; }
  void SetAlignment(SInt16 alignment) { m_Alignment = alignment; }
  const Vector2f& GetPixelOffset() const { return m_PixelOffset; }
  void SetPixelOffset(const Vector2f& offset) { m_PixelOffset = offset; }
  float GetLineSpacing() const { return m_LineSpacing; }
  void SetLineSpacing(float spacing) { m_LineSpacing = spacing; }
  float GetTabSize() const { return m_TabSize; }
  void SetTabSize(float size) { m_TabSize = size; }
  SInt32 GetFontSize() const { return m_FontSize; }
  void SetFontSize(SInt32 size) { m_FontSize = size; }
  SInt32 GetFontStyle() const { return m_FontStyle; }
  void SetFontStyle(SInt32 style) { m_FontStyle = style; }
  bool GetPixelCorrect() const { return m_PixelCorrect; }
  void SetPixelCorrect(bool on) { m_PixelCorrect = on; }

private:
  EngineString m_Text;
  SInt16 m_Anchor = 0;
  SInt16 m_Alignment = 0;
  Vector2f m_PixelOffset = Vector2f(0.0f, 0.0f);
  float m_LineSpacing = 1.0f;
  float m_TabSize = 4.0f;
  PPtr<Font> m_Font;
  PPtr<Object> m_Material;
  SInt32 m_FontSize = 0;
  SInt32 m_FontStyle = 0;
  bool m_PixelCorrect = true;
};

// The window the GUI elements measure their pixel rectangles in; set by the
// render loop (the camera's target), 640 x 480 until then.
void SetGUIWindowSize(float width, float height);
Vector2f GetGUIWindowSize();
