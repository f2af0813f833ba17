#pragma once
// A text in the 3D scene: laid out by the text mesh builder into a hidden Mesh
// the component owns, which the game object's MeshRenderer draws. Rebuilt when a
// setting changes, when the component wakes and when a font's glyphs move.

#include "Runtime/BaseClasses/Component.h"
#include "Runtime/BaseClasses/PPtr.h"
#include "Runtime/Serialize/SerializeMacros.h"
#include "Runtime/Serialize/SerializeTraitsPPtr.h"

class Font;
class Mesh;

// How a TextMesh hands its mesh to the game object's MeshRenderer (class 23): the
// mesh renderers install it at their class start-up; empty, nothing shows the text.
using TextMeshRendererFunction = void(Component& meshRenderer, Mesh& mesh);
void SetTextMeshRendererFunction(TextMeshRendererFunction* function);

class TextMesh : public Component
{
  DECLARE_ENGINE_CLASS(TextMesh, Component, 102)
  DECLARE_OBJECT_SERIALIZE()
public:
  TextMesh(MemoryLabel label, CreationKind kind);
  ~TextMesh() override;

  void Awake(AwakeReason reason) override;
  void Reset() override;

  Mesh* GetMesh();
  Font* GetFont() const;
  // The mesh to the MeshRenderer, while the game object is active.
  void AttachMeshToRenderer();
  void RebuildMesh();
  int GetRebuildCount() const { return m_RebuildCount; }

  const EngineString& GetText() const { return m_Text; }
  void SetText(const EngineString& text);
  void SetFont(Font* font);
  // By instance ID, alive or not (a dead one falls back to the built-in font).
  void SetFontInstanceID(int id);
  int GetFontInstanceID() const { return m_Font.GetInstanceID(); }
  SInt32 GetFontSize() const { return m_FontSize; }
  void SetFontSize(SInt32 size);
  SInt32 GetFontStyle() const { return m_FontStyle; }
  void SetFontStyle(SInt32 style);
  SInt16 GetAlignment() const { return m_Alignment; }
  void SetAlignment(SInt16 alignment);
  float GetOffsetZ() const { return m_OffsetZ; }
  void SetOffsetZ(float z);
  SInt16 GetAnchor() const { return m_Anchor; }
  void SetAnchor(SInt16 anchor);
  float GetCharacterSize() const { return m_CharacterSize; }
  void SetCharacterSize(float size);
  float GetLineSpacing() const { return m_LineSpacing; }
  void SetLineSpacing(float spacing);
  float GetTabSize() const { return m_TabSize; }
  void SetTabSize(float size);

private:
  void HandMeshToRenderer();

  EngineString m_Text;
  float m_OffsetZ = 0.0f;
  float m_CharacterSize = 1.0f;
  float m_LineSpacing = 1.0f;
  SInt16 m_Anchor = 0;
  SInt16 m_Alignment = 0;
  float m_TabSize = 4.0f;
  SInt32 m_FontSize = 0;
  SInt32 m_FontStyle = 0;
  PPtr<Font> m_Font;
  int m_MeshID = 0;
  int m_RebuildCount = 0;
};
