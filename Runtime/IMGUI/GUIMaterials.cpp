#include "Runtime/IMGUI/GUIMaterials.h"
#include <cstring>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/GfxDevice/ChannelAssignments.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/PropertySheet.h"
#include "Runtime/GfxDevice/TexEnv.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ShaderChannelAssigns.h"
#include "Runtime/Shaders/ZentuPropertySheet.h"
#include "Runtime/Text/DrawGUITexture.h"

namespace
{
  // Every GUI shader draws over everything, unlit, blended by alpha. The clip stage
  // multiplies the alpha by the clip texture, whose coordinates come from the
  // eye-space position (set up on the global texture, not here).
  const char kClipShader[] =
    "Shader \"Hidden/Internal-GUITextureClip\" {\n"
    "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
    "  SubShader {\n"
    "    Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
    "    Blend SrcAlpha OneMinusSrcAlpha\n"
    "    Pass {\n"
    "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n"
    "      SetTexture [_MainTex] { combine primary * texture }\n"
    "      SetTexture [_GUIClipTexture] { combine previous, previous * texture }\n"
    "    }\n"
    "  }\n"
    "}\n";
  // Glyphs are coverage in alpha: the colour is the text colour alone.
  const char kClipTextShader[] =
    "Shader \"Hidden/Internal-GUITextureClipText\" {\n"
    "  Properties {\n"
    "    _MainTex (\"Font Texture\", 2D) = \"white\" {}\n"
    "    _Color (\"Text Color\", Color) = (1, 1, 1, 1)\n"
    "  }\n"
    "  SubShader {\n"
    "    Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
    "    Blend SrcAlpha OneMinusSrcAlpha\n"
    "    Pass {\n"
    "      Color [_Color]\n"
    "      SetTexture [_MainTex] { combine primary, texture * primary }\n"
    "      SetTexture [_GUIClipTexture] { combine previous, previous * texture }\n"
    "    }\n"
    "  }\n"
    "}\n";
  // Texts in a font (GUI texts, text meshes): the glyphs' coverage as alpha over the colour.
  const char kFontShader[] =
    "Shader \"GUI/Text Shader\" {\n"
    "  Properties {\n"
    "    _MainTex (\"Font Texture\", 2D) = \"white\" {}\n"
    "    _Color (\"Text Color\", Color) = (1, 1, 1, 1)\n"
    "  }\n"
    "  SubShader {\n"
    "    Tags { \"Queue\" = \"Transparent\" \"IgnoreProjector\" = \"True\" \"RenderType\" = \"Transparent\" }\n"
    "    Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
    "    Blend SrcAlpha OneMinusSrcAlpha\n"
    "    Pass {\n"
    "      Color [_Color]\n"
    "      SetTexture [_MainTex] { combine primary, texture * primary }\n"
    "    }\n"
    "  }\n"
    "}\n";
  // Screen-space GUI elements: their colours are half intensity at white.
  const char kElementShader[] =
    "Shader \"Hidden/Internal-GUITexture\" {\n"
    "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
    "  SubShader {\n"
    "    Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
    "    Blend SrcAlpha OneMinusSrcAlpha\n"
    "    Pass {\n"
    "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n"
    "      SetTexture [_MainTex] { combine primary * texture DOUBLE, primary * texture DOUBLE }\n"
    "    }\n"
    "  }\n"
    "}\n";
  const char kBlitShader[] =
    "Shader \"Hidden/Internal-GUITextureBlit\" {\n"
    "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
    "  SubShader {\n"
    "    Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
    "    Blend SrcAlpha OneMinusSrcAlpha\n"
    "    Pass {\n"
    "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n"
    "      SetTexture [_MainTex] { combine primary * texture }\n"
    "    }\n"
    "  }\n"
    "}\n";

  // What a draw without a material of its own gets once the GUI's materials are in use:
  // the old plain pass, as a material, so that every texture stage a GUI pass left on
  // is switched off again. Glyph textures hold coverage in alpha only.
  const char kPlainAlphaShader[] =
    "Shader \"Hidden/Internal-GUITextureAlpha\" {\n"
    "  Properties { _MainTex (\"Texture\", 2D) = \"white\" {} }\n"
    "  SubShader {\n"
    "    Lighting Off Cull Off ZTest Always ZWrite Off Fog { Mode Off }\n"
    "    Blend SrcAlpha OneMinusSrcAlpha\n"
    "    Pass {\n"
    "      BindChannels { Bind \"Vertex\", vertex Bind \"Color\", color Bind \"TexCoord\", texcoord }\n"
    "      SetTexture [_MainTex] { combine primary, texture * primary }\n"
    "    }\n"
    "  }\n"
    "}\n";

  struct MaterialSlot
  {
    const char* shaderName;   // built-in resource name; null: only ever made from text
    const char* text;
    int material = 0;
    int madeShader = 0;   // compiled here from the text, so destroyed with the material
  };
  MaterialSlot s_Blit{"Internal-GUITextureBlit.shader", kBlitShader};
  MaterialSlot s_Element{"Internal-GUITexture.shader", kElementShader};
  MaterialSlot s_Blend{"Internal-GUITextureClip.shader", kClipShader};
  MaterialSlot s_Text{"Internal-GUITextureClipText.shader", kClipTextShader};
  MaterialSlot s_PlainAlpha{nullptr, kPlainAlphaShader};
  Material* GetMaterial(MaterialSlot& slot);
  int s_ClipTexture = 0;

  template<class T>
  T* Resolve(int instanceID)
  {
    return instanceID != 0 ? dynamic_cast<T*>(FindObjectByInstanceID(instanceID)) : nullptr;
  }

  int MainTexID()
  {
    static FastPropertyName name("_MainTex");
    return name.index;
  }

  // A draw without a material gets one pass of a plain GUI material.
  int GetPassCount(Object* object)
  {
    Material* material = dynamic_cast<Material*>(object);
    return material != nullptr ? material->GetPassCount() : 1;
  }

  bool SetPass(Object* object, int pass, Texture* mainTexture, const Vector4f& scaleOffset, ChannelAssignments& channels)
  {
    Material* material = dynamic_cast<Material*>(object);
    if (material == nullptr)
    {
      Texture2D* texture2D = dynamic_cast<Texture2D*>(mainTexture);
      const bool alphaOnly = texture2D != nullptr && texture2D->GetTextureFormat() == kTexFormatAlpha8;
      // GUITexture and Graphics.DrawTexture without a material: the GUI texture
      // material, whose doubling makes the default grey colour draw the texture as it is.
      material = GetMaterial(alphaOnly ? s_PlainAlpha : s_Element);
    }
    if (material == nullptr)
    {
      ApplyGUIFallbackPass(mainTexture, kGUITextureChannels, channels);
      return true;
    }
    material->SetTexture(MainTexID(), mainTexture);
    // The GUI draws texels one for one: a texture that is not a power of two is read
    // from its padded copy, which the scale below maps to the picture's corner.
    if (mainTexture != nullptr && mainTexture->GetTextureID() != mainTexture->GetUnscaledTextureID())
      if (TexEnv* env = material->GetProperties().FindTexEnv(MainTexID()))
        env->SetTexture(mainTexture->GetTextureID(), mainTexture->GetDimension());
    material->SetTextureScale(MainTexID(), Vector2f(scaleOffset.x, scaleOffset.y));
    material->SetTextureOffset(MainTexID(), Vector2f(scaleOffset.z, scaleOffset.w));
    // Not recorded: the setters above have just changed the material, so a recording
    // would be played once and dropped at the next draw.
    const ShaderChannelAssigns* assigns = material->SetPass(pass, 0, false);
    if (assigns == nullptr)
      return false;
    channels = assigns->ToDeviceChannels();
    return true;
  }

  const GUIMaterialFunctions kFunctions = {&GetPassCount, &SetPass};

  Material* GetMaterial(MaterialSlot& slot)
  {
    if (Material* material = Resolve<Material>(slot.material))
      return material;
    Material* material = nullptr;
    Shader* shader = slot.shaderName == nullptr ? nullptr
      : dynamic_cast<Shader*>(GetBuiltinResourceManager().GetResource(ClassID::Shader, EngineString(slot.shaderName)));
    if (shader != nullptr)
      material = Material::CreateWithShader(shader, kHideRemovedComponent);
    else if (Shader* made = Resolve<Shader>(slot.madeShader))
      material = Material::CreateWithShader(made, kHideRemovedComponent);
    else
    {
      material = Material::CreateWithShaderText(EngineString(slot.text), kHideRemovedComponent);
      slot.madeShader = material != nullptr && material->GetShader() != nullptr ? material->GetShader()->GetInstanceID() : 0;
    }
    slot.material = material != nullptr ? material->GetInstanceID() : 0;
    if (material != nullptr)
    {
      if (GetGUIMaterialFunctions() != &kFunctions)
        SetGUIMaterialFunctions(&kFunctions);
      InitializeGUIClipTexture();
    }
    return material;
  }

  void Forget(MaterialSlot& slot)
  {
    if (Material* material = Resolve<Material>(slot.material))
      DeleteObject(material);
    if (Shader* shader = Resolve<Shader>(slot.madeShader))
      DeleteObject(shader);
    slot.material = slot.madeShader = 0;
  }
}

const char* GetBuiltinGUIShaderText(const char* name)
{
  if (name == nullptr)
    return nullptr;
  if (std::strcmp(name, "Internal-GUITextureClip.shader") == 0)
    return kClipShader;
  if (std::strcmp(name, "Internal-GUITextureClipText.shader") == 0)
    return kClipTextShader;
  if (std::strcmp(name, "Internal-GUITexture.shader") == 0)
    return kElementShader;
  if (std::strcmp(name, "Internal-GUITextureBlit.shader") == 0)
    return kBlitShader;
  if (std::strcmp(name, "Font.shader") == 0)
    return kFontShader;
  return nullptr;
}

Material* GetGUIBlitMaterial() { return GetMaterial(s_Blit); }
Material* GetGUIBlendMaterial() { return GetMaterial(s_Blend); }
Material* GetGUITextMaterial() { return GetMaterial(s_Text); }

Texture2D* InitializeGUIClipTexture()
{
  if (Texture2D* existing = Resolve<Texture2D>(s_ClipTexture))
    return existing;
  Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
  if (texture == nullptr)
    return nullptr;
  texture->Reset();
  texture->SetHideFlags(kHideRemovedComponent);
  constexpr int kSize = 16;
  if (!texture->InitTexture(kSize, kSize, kTexFormatAlpha8, 0, 1))
  {
    DeleteObject(texture);
    return nullptr;
  }
  texture->SetAnisoLevel(0);
  UInt8* pixels = texture->GetRawImageData();
  for (int y = 0; y < kSize; ++y)
    for (int x = 0; x < kSize; ++x)
      pixels[y * kSize + x] = (x == 0 || y == 0 || x == kSize - 1 || y == kSize - 1) ? 0 : 255;
  texture->SetFilterMode(kTexFilterNearest);
  texture->SetWrapMode(kTexWrapClamp);
  texture->UploadTexture(false);
  s_ClipTexture = texture->GetInstanceID();

  static FastPropertyName clipName("_GUIClipTexture");
  static FastPropertyName matrixName("_GUIClipTextureMatrix");
  TexEnvTextureInfo info;
  MakeTexEnvTextureInfo(*texture, info);
  if (TexEnv* env = GetGlobalProperties().SetTexture(clipName.index, &info))
  {
    env->SetMatrixPropertyID(matrixName.index);
    env->SetTexGenMode(kTexGenEyeLinear);
  }
  return texture;
}

void InstallGUIMaterialFunctions(bool install)
{
  if (install)
    SetGUIMaterialFunctions(&kFunctions);
  else if (GetGUIMaterialFunctions() == &kFunctions)
    SetGUIMaterialFunctions(nullptr);
}

void CleanupGUIMaterials()
{
  Forget(s_Blit);
  Forget(s_Element);
  Forget(s_Blend);
  Forget(s_Text);
  Forget(s_PlainAlpha);
  if (Texture2D* texture = Resolve<Texture2D>(s_ClipTexture))
  {
    static FastPropertyName clipName("_GUIClipTexture");
    GetGlobalProperties().SetTexture(clipName.index, nullptr);
    DeleteObject(texture);
  }
  s_ClipTexture = 0;
  if (GetGUIMaterialFunctions() == &kFunctions)
    SetGUIMaterialFunctions(nullptr);
}
