#include "Runtime/Text/TextMesh.h"
#include "Runtime/Serialize/ImplementObjectSerialize.h"

#include <vector>
#include "Runtime/BaseClasses/ClassRegistrationRecord.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/InstanceIDCast.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshBuilder.h"
#include "Runtime/Utilities/ServiceSlot.h"

namespace
{
  constexpr int kMeshRendererClassID = 23;
  constinit ServiceSlot<TextMeshRendererFunction> g_HandToRenderer;

  void OnDidAddComponent(Object* receiver, int, MessageArgument&)
  {
    static_cast<TextMesh*>(receiver)->AttachMeshToRenderer();
  }

  void InitializeTextMeshClass()
  {
    RegisterMessageHandler(TextMesh::kClassID, kDidAddComponent, &OnDidAddComponent, kDidAddComponent.parameterClassID);
  }

  // A float setting counts as changed when either value is NaN.
  bool Differs(float a, float b) { return !(a == b); }
}

IMPLEMENT_ENGINE_CLASS(TextMesh, &InitializeTextMeshClass, nullptr)

void SetTextMeshRendererFunction(TextMeshRendererFunction* function)
{
  g_HandToRenderer.Install(function);
}

TextMesh::TextMesh(MemoryLabel label, CreationKind kind) : Component(label, kind) {}

TextMesh::~TextMesh()
{
  if (Object* mesh = FindObjectByInstanceID(m_MeshID))
    DeleteObject(mesh);
}

void TextMesh::Reset()
{
  Super::Reset();
  m_CharacterSize = 1.0f;
  m_LineSpacing = 1.0f;
  m_OffsetZ = 0.0f;
  m_Anchor = 0;
  m_Alignment = 0;
  m_TabSize = 4.0f;
}

template<class TransferFunction>
void TextMesh::Transfer(TransferFunction& transfer)
{
  Super::Transfer(transfer);
  transfer.DeclareVersion(3);
  TRANSFER(m_Text);
  transfer.AlignTo4();
  TRANSFER(m_OffsetZ);
  TRANSFER(m_CharacterSize);
  TRANSFER(m_LineSpacing);
  TRANSFER(m_Anchor);
  TRANSFER(m_Alignment);
  TRANSFER(m_TabSize);
  TRANSFER(m_FontSize);
  TRANSFER(m_FontStyle);
  TRANSFER(m_Font);
}

IMPLEMENT_OBJECT_SERIALIZE(TextMesh)

Mesh* TextMesh::GetMesh()
{
  if (Mesh* existing = dynamic_instanceID_cast<Mesh>(m_MeshID))
    return existing;
  Object* object = CreateObjectOfClass(Mesh::kClassID, 0, kMemBaseObject, kCreateObjectDefault);
  if (object == nullptr)
    return nullptr;
  Mesh* mesh = static_cast<Mesh*>(object);
  mesh->Reset();
  mesh->Awake(kAwakeInstantiateOrCreate);
  mesh->SetHideFlags(kHideInHierarchy | kDontUnload | kNotEditable);
  m_MeshID = mesh->GetInstanceID();
  return mesh;
}

Font* TextMesh::GetFont() const
{
  if (Font* font = m_Font.Get())
    return font;
  return GetBuiltinFont();
}

void TextMesh::AttachMeshToRenderer()
{
  GameObject* go = GetGameObjectPtr();
  if (go == nullptr || !go->IsActive())
    return;
  HandMeshToRenderer();
}

void TextMesh::HandMeshToRenderer()
{
  GameObject* go = GetGameObjectPtr();
  Component* renderer = go != nullptr ? go->FindComponentByExactClass(kMeshRendererClassID) : nullptr;
  TextMeshRendererFunction* hand = g_HandToRenderer.Get();
  if (renderer == nullptr || hand == nullptr)
    return;
  if (Mesh* mesh = GetMesh())
    hand(*renderer, *mesh);
}

void TextMesh::RebuildMesh()
{
  Mesh* mesh = GetMesh();
  if (mesh == nullptr)
    return;
  ++m_RebuildCount;
  TextMeshBuilder builder;
  builder.SetFont(GetFont());
  builder.SetText(m_Text);
  builder.SetOffsetZ(m_OffsetZ);
  builder.SetAlignment(m_Alignment);
  builder.SetAnchor(m_Anchor);
  float characterSize = m_CharacterSize;
  Font* font = builder.GetFont();
  if (font != nullptr && !font->IsGridFont())
    characterSize *= 0.1f;
  builder.SetCharacterSize(characterSize);
  builder.SetLineSpacing(m_LineSpacing);
  builder.SetFontSize(m_FontSize);
  builder.SetFontStyle(UInt32(m_FontStyle));
  builder.SetTabWidth(font != nullptr ? font->GetTabUnitAdvance() * m_TabSize * characterSize : 0.0f);
  builder.CacheGlyphs();
  HandMeshToRenderer();

  SInt32 n = builder.GetTextLength();
  std::vector<TextMeshVertex> vertices(size_t(n) * 4);
  std::vector<UInt16> indices(size_t(n) * 6);
  SInt32 vertexCount = 0, indexCount = 0;
  AABB bounds;
  builder.Build(vertices.data(), indices.data(), vertexCount, indexCount, bounds);

  const uint32_t channels = (1u << kShaderChannelVertex) | (1u << kShaderChannelTexCoord0);
  mesh->Clear();
  mesh->ResizeVertices(uint32_t(vertexCount), channels);
  StrideIterator<Vector3f> positions = mesh->GetVertexBegin();
  StrideIterator<Vector2f> uvs = mesh->GetUVChannel(0);
  for (SInt32 i = 0; i < vertexCount && positions.pointer != nullptr && uvs.pointer != nullptr; ++i)
  {
    positions[size_t(i)] = Vector3f(vertices[size_t(i)].x, vertices[size_t(i)].y, vertices[size_t(i)].z);
    uvs[size_t(i)] = Vector2f(vertices[size_t(i)].u, vertices[size_t(i)].v);
  }
  mesh->SetBounds(bounds);
  mesh->SetSubMeshCount(1);
  mesh->SetTrianglesOrStrip16(indices.data(), uint32_t(indexCount), 0, false);
  mesh->SetBounds(bounds);
  mesh->MarkModified(mesh->GetChannelMask(), true);
}

void TextMesh::Awake(AwakeReason reason)
{
  Super::Awake(reason);
  GameObject* go = GetGameObjectPtr();
  if (go == nullptr || !go->IsActive())
    return;
  AttachMeshToRenderer();
  RebuildMesh();
}

#define TEXTMESH_SETTER(NAME, TYPE, FIELD, CHANGED) \
  void TextMesh::NAME(TYPE value) \
  { \
    if (!(CHANGED)) \
      return; \
    FIELD = value; \
    RebuildMesh(); \
  }

TEXTMESH_SETTER(SetFontSize, SInt32, m_FontSize, m_FontSize != value)
TEXTMESH_SETTER(SetFontStyle, SInt32, m_FontStyle, m_FontStyle != value)
TEXTMESH_SETTER(SetAlignment, SInt16, m_Alignment, m_Alignment != value)
TEXTMESH_SETTER(SetAnchor, SInt16, m_Anchor, m_Anchor != value)
TEXTMESH_SETTER(SetOffsetZ, float, m_OffsetZ, Differs(m_OffsetZ, value))
TEXTMESH_SETTER(SetCharacterSize, float, m_CharacterSize, Differs(m_CharacterSize, value))
TEXTMESH_SETTER(SetLineSpacing, float, m_LineSpacing, Differs(m_LineSpacing, value))
TEXTMESH_SETTER(SetTabSize, float, m_TabSize, Differs(m_TabSize, value))

void TextMesh::SetText(const EngineString& text)
{
  if (m_Text == text)
    return;
  m_Text = text;
  RebuildMesh();
}

void TextMesh::SetFont(Font* font) { SetFontInstanceID(font != nullptr ? font->GetInstanceID() : 0); }

void TextMesh::SetFontInstanceID(int id)
{
  if (m_Font.GetInstanceID() == id)
    return;
  m_Font.SetInstanceID(id);
  RebuildMesh();
}
