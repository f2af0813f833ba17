/*
 * Builds the engine's built-in objects from the resource table and writes them into one serialized
 * file. WriteBuiltinResourcesFile passes over the rows once per kind, in order of need: font and
 * scripts before the skin, shaders and pictures before the materials that use them. Three things
 * run through these passes: the list of objects to delete at the end, the pairs of local ID and
 * object to write, and the writer's map from instance IDs to local IDs, by which references are
 * stored. AddBuiltinShadersToScriptMapper walks the same table with the same choice of shader
 * text, so that another file can refer to these shaders by name.
 */
#include "SampleGame/Builder/BuiltinResourcesFile.h"
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <vector>
#include "Runtime/BaseClasses/ClassRegistry.h"
#include "Runtime/BaseClasses/ClassTable.h"
#include "Runtime/Camera/ImageEffects/CameraBuiltinShaders.h"
#include "Runtime/Camera/Flares/FlareManager.h"
#include "Runtime/Camera/Flares/HaloManager.h"
#include "Runtime/Camera/RenderLoops/LightPrePassShaders.h"
#include "Runtime/Resources/BuiltinResourceManager.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Serialize/TransferFunctions/DirectBinaryWrite.h"
#include "Runtime/Serialize/TransferFunctions/TypeTreeGenerator.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Serialize/SerializedFileWriter.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Filters/Mesh/Mesh.h"
#include "SampleGame/Builder/BuiltinPictures.h"
#include "SampleGame/Builder/BuiltinShaderTexts.h"
#include "SampleGame/Builder/PrimitiveMeshes.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/Shaders/Shader.h"
#include "Runtime/Shaders/ScriptMapper.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
  // Needed on the build machine only, because the bytes are embedded. A missing or empty file
  // fails the whole write.
  const char* const kBuiltinFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
  // Built-in shaders by their table name, with the shader-folder file that holds their text.
  const std::map<std::string, std::string> kShaderTexts = {{"Normal-Diffuse.shader", "Diffuse.shader"},
                                                            {"Shadow-ScreenBlur.shader", "Shadow-ScreenBlur.shader"},
                                                            {"Shadow-ScreenBlurRotated.shader", "Shadow-ScreenBlurRotated.shader"},
                                                            {"TerrainShaders/Details/WavingGrass.shader", "TerrainWavingGrass.shader"},
                                                            {"TerrainShaders/Splats/FirstPass.shader", "TerrainSplatFirstPass.shader"},
                                                            {"TerrainShaders/Trees/BillboardTree.shader", "TerrainBillboardTree.shader"}};
  // The lens flares' and halos' shaders: the engine's own texts.
  const char* EffectShaderText(const std::string& name)
  {
    // Null for other names lets EngineShaderText go on to its next source.
    if (name == "Internal-Flare.shader")
      return GetFlareShaderText();
    if (name == "Internal-Halo.shader")
      return GetHaloShaderText();
    return nullptr;
  }
  // Built-in materials by their table name, with the built-in shader they use.
  // The built-in font's material ("Arial.ttf") draws GUI texts and text meshes in it.
  // The engine's own text of a built-in shader (GUI, camera and effect shaders), or null.
  const char* EngineShaderText(const char* name)
  {
    // The first source that knows the name wins, so the order matters if two of them ever answer
    // to the same name. Null from the last one means that the engine has no text of its own, and
    // RowShaderText then looks elsewhere.
    if (const char* gui = GetBuiltinGUIShaderText(name))
      return gui;
    if (const char* effect = EffectShaderText(name))
      return effect;
    if (const char* prePass = GetPrePassBuiltinShaderText(name))
      return prePass;
    return GetCameraBuiltinShaderText(name);
  }
  // The values are table names of shaders, not files of the shader folder:
  // "Normal-Diffuse.shader", although its text comes from "Diffuse.shader". They are looked up
  // among the shaders already made, and a material whose shader got no text is left out.
  const std::map<std::string, std::string> kMaterialShaders = {{"Default-Diffuse.mat", "Normal-Diffuse.shader"}, {"Arial.ttf", "Font.shader"},
                                                                {"Default-Particle.mat", "Particle Alpha Blend.shader"}};
  // The textures the built-in materials start with.
  const std::map<std::string, std::string> kMaterialTextures = {{"Default-Particle.mat", "Default-Particle.psd"}};

  // Binary mode keeps the line ends as they are. The text is changed only after the file has
  // opened; an empty file counts as read and gives an empty text.
  bool ReadText(const std::string& path, std::string& text)
  {
    std::ifstream file(path, std::ios::binary);
    if (!file)
      return false;
    std::stringstream bytes;
    bytes << file.rdbuf();
    text = bytes.str();
    return true;
  }

  // kNone drops the row without an error, while kUnreadable makes WriteBuiltinResourcesFile give
  // up. AddBuiltinShadersToScriptMapper treats both alike and skips the row.
  enum class ShaderTextSource { kNone, kText, kUnreadable };

  // The text of a built-in shader row: the engine's own (GUI, camera and effect
  // shaders), the shader folder's file, or a standard family made here. Unreadable:
  // text is the file's path.
  ShaderTextSource RowShaderText(const char* name, const std::string& shaderFolder, std::string& text)
  {
    // The comma expression stores the text and then returns the source. The engine's text comes
    // first, so a shader-folder file cannot replace it.
    if (const char* builtin = EngineShaderText(name))
      return text = builtin, ShaderTextSource::kText;
    if (kShaderTexts.count(name))
    {
      // Without a shader folder these rows are left out rather than reported. What builds on them
      // goes too: with no "Normal-Diffuse.shader" there is no "Default-Diffuse.mat".
      if (shaderFolder.empty())
        return ShaderTextSource::kNone;
      const std::string file = shaderFolder + "/" + kShaderTexts.at(name);
      // On failure text carries the path instead of a shader, which the caller puts into its error
      // message.
      if (!ReadText(file, text))
        return text = file, ShaderTextSource::kUnreadable;
      return ShaderTextSource::kText;
    }
    // The last source has no separate failure: an empty text means that it does not know the name.
    text = BuiltinShaderText(name);
    return text.empty() ? ShaderTextSource::kNone : ShaderTextSource::kText;
  }
}


// ---------------------------------------------------------------- the game's GUI skin
// "GameSkin/GameSkin.guiskin": a ScriptableObject of the engine's GUISkin class whose
// styles draw the small panel textures made here (1 pixel outline, a shaded fill; the
// style borders keep the outline crisp at any size).

struct SkinReference
{
  // Holds an instance ID while the skin is being built; the writer's map turns it into a reference
  // within the file. 0 stays for "no object", as in a style state without a background.
  SInt32 instanceID = 0;
};

template<>
struct SerializeTraits<SkinReference>
{
  // Names no class. TransferSkinReference passes the concrete type instead, such as
  // PPtr<$Texture2D>, so that the type tree tells font and texture references apart.
  static const char* GetTypeString(const SkinReference*) { return "PPtr<$>"; }
  template<class TransferFunction>
  static void Transfer(SkinReference& data, TransferFunction& transfer) { transfer.TransferPPtrInstanceID(data.instanceID); }
  static constexpr bool kIsPlainData = false;
  static constexpr size_t kMinimumStreamSize = 8;
  static constexpr size_t kSwapUnit = 0;
};

namespace
{
  const TransferMetaFlags kSkinFieldFlags = 0x0800;
  // Used for bools, which TransferSkinBool stores as one byte followed by alignment.
  const TransferMetaFlags kSkinByteFieldFlags = 0x0900;

  // How one skin texture looks: size, outline and fill (top and bottom of a vertical
  // shade), a title band for windows, a tick for toggles that are on. A corner picture
  // is drawn whole as its style's top-left border slice, the other slices repeating its
  // last column and row: those stay clear.
  struct PanelLook
  {
    // Must equal the table row's name and the name given in MakeSkinStyles, letter for letter. A
    // panel without a row is not made, and a style naming a texture that was not made silently
    // gets no background.
    const char* name;
    int width, height;
    ColorRGBA32 outline, fillTop, fillBottom;
    // The row, counted from the top, of the line under the title; 0 for no band. With 21, row 0 is
    // outline, rows 1 to 20 are the lightened band, row 21 is the line and the shaded fill
    // follows.
    int titleBand;
    bool tick;
    bool corner = false;
  };

  const ColorRGBA32 kOutline(150, 156, 170, 255), kOutlineHot(196, 204, 222, 255), kOutlineFocus(110, 170, 255, 255);
  const PanelLook kPanels[] = {
      {"GameSkin/box.png", 16, 16, kOutline, ColorRGBA32(40, 44, 54, 210), ColorRGBA32(24, 26, 34, 210), 0, false},
      {"GameSkin/button.png", 16, 16, kOutline, ColorRGBA32(96, 102, 118, 255), ColorRGBA32(62, 66, 80, 255), 0, false},
      {"GameSkin/button hover.png", 16, 16, kOutlineHot, ColorRGBA32(122, 130, 150, 255), ColorRGBA32(82, 88, 106, 255), 0, false},
      {"GameSkin/button active.png", 16, 16, kOutlineFocus, ColorRGBA32(38, 42, 54, 255), ColorRGBA32(58, 64, 80, 255), 0, false},
      {"GameSkin/button on.png", 16, 16, kOutlineFocus, ColorRGBA32(70, 96, 140, 255), ColorRGBA32(48, 66, 104, 255), 0, false},
      {"GameSkin/button on hover.png", 16, 16, kOutlineFocus, ColorRGBA32(92, 120, 168, 255), ColorRGBA32(62, 84, 126, 255), 0, false},
      {"GameSkin/toggle.png", 14, 14, kOutline, ColorRGBA32(30, 32, 40, 255), ColorRGBA32(46, 50, 62, 255), 0, false, true},
      {"GameSkin/toggle hover.png", 14, 14, kOutlineHot, ColorRGBA32(40, 44, 54, 255), ColorRGBA32(58, 62, 76, 255), 0, false, true},
      {"GameSkin/toggle active.png", 14, 14, kOutlineFocus, ColorRGBA32(24, 26, 34, 255), ColorRGBA32(34, 38, 48, 255), 0, false, true},
      {"GameSkin/toggle on.png", 14, 14, kOutline, ColorRGBA32(30, 32, 40, 255), ColorRGBA32(46, 50, 62, 255), 0, true, true},
      {"GameSkin/toggle on hover.png", 14, 14, kOutlineHot, ColorRGBA32(40, 44, 54, 255), ColorRGBA32(58, 62, 76, 255), 0, true, true},
      {"GameSkin/toggle on active.png", 14, 14, kOutlineFocus, ColorRGBA32(24, 26, 34, 255), ColorRGBA32(34, 38, 48, 255), 0, true, true},
      {"GameSkin/textfield.png", 16, 16, kOutline, ColorRGBA32(16, 18, 24, 235), ColorRGBA32(26, 28, 36, 235), 0, false},
      {"GameSkin/textfield hover.png", 16, 16, kOutlineHot, ColorRGBA32(20, 22, 30, 235), ColorRGBA32(32, 34, 44, 235), 0, false},
      {"GameSkin/textfield on.png", 16, 16, kOutlineFocus, ColorRGBA32(20, 22, 30, 245), ColorRGBA32(32, 34, 44, 245), 0, false},
      {"GameSkin/window.png", 32, 32, kOutline, ColorRGBA32(44, 48, 60, 235), ColorRGBA32(30, 32, 42, 235), 21, false},
      {"GameSkin/window on.png", 32, 32, kOutlineHot, ColorRGBA32(48, 54, 68, 245), ColorRGBA32(34, 36, 48, 245), 21, false},
      {"GameSkin/horizontalslider.png", 16, 8, kOutline, ColorRGBA32(20, 22, 28, 255), ColorRGBA32(36, 38, 48, 255), 0, false},
      {"GameSkin/verticalslider.png", 8, 16, kOutline, ColorRGBA32(20, 22, 28, 255), ColorRGBA32(36, 38, 48, 255), 0, false},
      {"GameSkin/slider thumb.png", 10, 12, kOutlineHot, ColorRGBA32(170, 176, 192, 255), ColorRGBA32(118, 124, 142, 255), 0, false},
      {"GameSkin/slidert humb hover.png", 10, 12, kOutlineHot, ColorRGBA32(200, 206, 222, 255), ColorRGBA32(140, 148, 168, 255), 0, false},
      {"GameSkin/slider thumb active.png", 10, 12, kOutlineFocus, ColorRGBA32(140, 170, 220, 255), ColorRGBA32(96, 122, 170, 255), 0, false},
      {"GameSkin/horizontal scrollbar.png", 16, 15, kOutline, ColorRGBA32(20, 22, 28, 220), ColorRGBA32(30, 32, 40, 220), 0, false},
      {"GameSkin/horizontal scrollbar thumb.png", 16, 15, kOutline, ColorRGBA32(110, 116, 132, 255), ColorRGBA32(80, 86, 100, 255), 0, false},
      {"GameSkin/vertical scrollbar.png", 15, 16, kOutline, ColorRGBA32(20, 22, 28, 220), ColorRGBA32(30, 32, 40, 220), 0, false},
      {"GameSkin/vertical scrollbar thumb.png", 15, 16, kOutline, ColorRGBA32(110, 116, 132, 255), ColorRGBA32(80, 86, 100, 255), 0, false},
  };

  // The subtraction is done in int, so a falling shade works too: from 96 to 62 at 0.5 is 96 - 17
  // + 0.5 = 79.5, cut to 79. With t between 0 and 1 the result stays between the two ends, so the
  // cast cannot overflow.
  std::uint8_t Mix(std::uint8_t a, std::uint8_t b, float t) { return std::uint8_t(a + (b - a) * t + 0.5f); }

  // Row 0 of a texture is the picture's bottom row.
  void PaintPanel(const PanelLook& look, std::vector<ColorRGBA32>& pixels)
  {
    // Starting from clear matters: the cut corners, and the spare column and row of a corner
    // picture, are never painted afterwards.
    pixels.assign(std::size_t(look.width) * look.height, ColorRGBA32(0, 0, 0, 0));
    // A 14 by 14 corner picture is painted 13 by 13. Its free row is the bottom one, which is row
    // 0, so the loop below starts at row 1; the free column is the last.
    const int width = look.corner ? look.width - 1 : look.width, height = look.corner ? look.height - 1 : look.height;
    for (int row = look.height - height; row < look.height; ++row)
      for (int x = 0; x < width; ++x)
      {
        // Outline, band and shade are laid out from the top, while storage runs from the bottom.
        // For a 16 pixel panel, row 15 is y = 0.
        const int y = look.height - 1 - row;   // from the top
        const bool edgeX = x == 0 || x == width - 1, edgeY = y == 0 || y == height - 1;
        ColorRGBA32& p = pixels[std::size_t(row) * look.width + x];
        if (edgeX && edgeY)
          continue;   // cut corners read as slightly round
        // Tested before the band and the fill, so that the line under the title joins the side
        // outlines without a break.
        if (edgeX || edgeY || (look.titleBand > 0 && y == look.titleBand))
          p = look.outline;
        else if (look.titleBand > 0 && y < look.titleBand)
          p = ColorRGBA32(Mix(look.fillTop.r, 255, 0.18f), Mix(look.fillTop.g, 255, 0.18f), Mix(look.fillTop.b, 255, 0.18f), 250);
        else
        {
          // Measured over the whole painted height, not from below the title band: in the 32 pixel
          // window the first fill row, y = 22, already has t = 22 / 31, about 0.71.
          const float t = float(y) / float(height - 1);
          p = ColorRGBA32(Mix(look.fillTop.r, look.fillBottom.r, t), Mix(look.fillTop.g, look.fillBottom.g, t),
                          Mix(look.fillTop.b, look.fillBottom.b, t), Mix(look.fillTop.a, look.fillBottom.a, t));
        }
        // Painted over the fill, three pixels in from each side. On a toggle, 13 pixels wide as
        // painted, that is a light square of seven by seven, x and y from 3 to 9.
        if (look.tick && x >= 3 && x < width - 3 && y >= 3 && y < height - 3)
          p = ColorRGBA32(210, 226, 255, 255);
      }
  }

  struct SkinState
  {
    // Stays 0 for a state without a picture; MakeSkinStyle sets it only when the texture exists.
    SkinReference background;
    ColorRGBAf textColor = ColorRGBAf(0.9f, 0.9f, 0.9f, 1.0f);
  };

  // The serialized fields of one GUIStyle, in the managed class's order.
  struct SkinStyle
  {
    std::string name;
    SkinState states[8];   // normal, hover, active, focused, then the four "on" states
    // The first index picks the kind and the second the side, so offsets[1][2] is the top padding
    // and offsets[3][3] the bottom overflow. MakeSkinStyles relies on these positions.
    SInt32 offsets[4][4] = {};   // border, padding, margin, overflow: left, right, top, bottom
    SkinReference font;
    SInt32 imagePosition = 0, alignment = 0;
    bool wordWrap = false;
    SInt32 clipping = 0;
    Vector2f contentOffset = Vector2f(0, 0), clipOffset = Vector2f(0, 0);
    float fixedWidth = 0, fixedHeight = 0;
    SInt32 fontSize = 0, fontStyle = 0;
    bool stretchWidth = true, stretchHeight = false;
  };

  template<class T>
  void TransferSkinBool(bool value, const char* name, T& transfer)
  {
    // One byte and then padding to a multiple of four, so two bools in a row, like the stretch
    // flags, take eight bytes. Dropping the alignment would shift every field that follows.
    UInt8 byte = value ? 1 : 0;
    transfer.Transfer(byte, name, kSkinByteFieldFlags);
    transfer.AlignTo4();
  }

  template<class T>
  void TransferSkinReference(SkinReference& reference, const char* name, const char* typeName, T& transfer)
  {
    transfer.TransferWithTypeString(reference, name, typeName, kSkinFieldFlags);
  }

  template<class T, class F>
  void TransferSkinNested(const char* name, const char* typeName, T& transfer, F&& fields)
  {
    // Nesting exists only in the type tree; in the binary data the fields simply follow one
    // another. The check has to be made at compile time, so that the binary writer needs no
    // EnterField or LeaveField.
    if constexpr (T::kIsTypeTreeGenerator)
      transfer.EnterField(name, typeName, nullptr, kSkinFieldFlags);
    fields();
    if constexpr (T::kIsTypeTreeGenerator)
      transfer.LeaveField();
  }

  // Both the type tree and the data come from this one function, which keeps their field order the
  // same. A field added or moved here changes both, and has to fit the managed class as well. The
  // type name differs for elements of the custom list, which pass "Generic Mono".
  template<class T>
  void TransferSkinStyle(SkinStyle& style, const char* fieldName, T& transfer, const char* typeName = "GUIStyle")
  {
    // These names run parallel to SkinStyle's states and offsets: entry i names states[i] or
    // offsets[i]. Reordering one side alone would store values under the wrong field.
    static const char* const kStates[8] = {"m_Normal", "m_Hover", "m_Active", "m_Focused", "m_OnNormal", "m_OnHover", "m_OnActive", "m_OnFocused"};
    static const char* const kOffsets[4] = {"m_Border", "m_Padding", "m_Margin", "m_Overflow"};
    static const char* const kSides[4] = {"m_Left", "m_Right", "m_Top", "m_Bottom"};
    TransferSkinNested(fieldName, typeName, transfer, [&]() {
      EngineString name(style.name.c_str());
      transfer.Transfer(name, "m_Name", kSkinFieldFlags);
      for (int i = 0; i < 8; ++i)
        TransferSkinNested(kStates[i], "GUIStyleState", transfer, [&]() {
          TransferSkinReference(style.states[i].background, "m_Background", "PPtr<$Texture2D>", transfer);
          transfer.Transfer(style.states[i].textColor, "m_TextColor", kSkinFieldFlags);
        });
      for (int i = 0; i < 4; ++i)
        TransferSkinNested(kOffsets[i], "RectOffset", transfer, [&]() {
          for (int side = 0; side < 4; ++side)
            transfer.Transfer(style.offsets[i][side], kSides[side], kSkinFieldFlags);
        });
      TransferSkinReference(style.font, "m_Font", "PPtr<$Font>", transfer);
      transfer.Transfer(style.imagePosition, "m_ImagePosition", kSkinFieldFlags);
      transfer.Transfer(style.alignment, "m_Alignment", kSkinFieldFlags);
      TransferSkinBool(style.wordWrap, "m_WordWrap", transfer);
      transfer.Transfer(style.clipping, "m_TextClipping", kSkinFieldFlags);
      transfer.Transfer(style.contentOffset, "m_ContentOffset", kSkinFieldFlags);
      transfer.Transfer(style.clipOffset, "m_ClipOffset", kSkinFieldFlags);
      transfer.Transfer(style.fixedWidth, "m_FixedWidth", kSkinFieldFlags);
      transfer.Transfer(style.fixedHeight, "m_FixedHeight", kSkinFieldFlags);
      transfer.Transfer(style.fontSize, "m_FontSize", kSkinFieldFlags);
      transfer.Transfer(style.fontStyle, "m_FontStyle", kSkinFieldFlags);
      TransferSkinBool(style.stretchWidth, "m_StretchWidth", transfer);
      TransferSkinBool(style.stretchHeight, "m_StretchHeight", transfer);
    });
  }

  // The GUISkin's own fields after the behaviour's.
  class SkinFields : public SerializedFileWriter::ExtraFields
  {
  public:
    SkinReference font;
    // Written in list order, so the order is part of the format. The field names are kept as bare
    // pointers and must outlive the writing; MakeSkinStyles passes string literals.
    std::vector<std::pair<const char*, SkinStyle> > styles;   // field name, style
    std::vector<SkinStyle> customStyles;   // the skin's list of styles found by name
    // A virtual method cannot be a template, so each kind of transfer has its own override and
    // both lead to the same TransferAll.
    void Transfer(TypeTreeGenerator& transfer) override { TransferAll(transfer); }
    void Transfer(DirectBinaryWrite& transfer) override { TransferAll(transfer); }

  private:
    template<class T>
    void TransferAll(T& transfer)
    {
      TransferSkinReference(font, "m_Font", "PPtr<$Font>", transfer);
      for (auto& style : styles)
        TransferSkinStyle(style.second, style.first, transfer);
      // Comes last, after the font and the named styles; the type tree and the data both follow
      // this order.
      TransferCustomStyles(transfer);
    }

    // An array of a script class, as the script field reader describes one.
    template<class T>
    void TransferCustomStyles(T& transfer)
    {
      // The tree describes the element type once, from an empty sample, whatever the list holds.
      // The data branch writes the real count and then that many styles: for the single hint
      // style, a 1 and one style. Both branches must go through TransferSkinStyle, or the tree
      // would no longer fit the bytes.
      if constexpr (T::kIsTypeTreeGenerator)
      {
        SInt32 count = 0;
        transfer.EnterField("m_CustomStyles", "GUIStyle", nullptr, kSkinFieldFlags);
        transfer.EnterArray("Array", "Array", &count, kNoTransferFlags);
        SkinStyle sample;
        TransferSkinStyle(sample, "data", transfer, "Generic Mono");
        transfer.LeaveArray();
        transfer.LeaveField();
      }
      else
      {
        SInt32 count = SInt32(customStyles.size());
        transfer.TransferBasicData(count);
        for (SkinStyle& style : customStyles)
          TransferSkinStyle(style, "data", transfer, "Generic Mono");
      }
    }
  };

  // TextAnchor values.
  const SInt32 kUpperLeft = 0, kUpperCenter = 1, kMiddleLeft = 3, kMiddleCenter = 4;

  // Builds a style from texture names, where null means no picture for that state. The arguments
  // end with focused, unlike the stored order. The border is the same on all four sides, and
  // overflow stays 0 until the caller changes it.
  SkinStyle MakeSkinStyle(const char* name, const std::map<std::string, int>& textures, const char* normal, const char* hover,
                          const char* active, const char* onNormal, const char* onHover, const char* onActive, const char* focused,
                          int border, int padLeftRight, int padTopBottom, SInt32 alignment)
  {
    SkinStyle style;
    style.name = name;
    // Puts the arguments into the order of SkinStyle's states. The focused picture appears twice,
    // at 3 and at 7, so a focused control looks the same whether on or off.
    const char* const names[8] = {normal, hover, active, focused, onNormal, onHover, onActive, focused};
    for (int i = 0; i < 8; ++i)
      if (names[i] != nullptr && textures.count(names[i]))
        style.states[i].background.instanceID = textures.at(names[i]);
    for (int side = 0; side < 4; ++side)
    {
      // For the button this gives a border of 4, padding of 6 at the sides and 3 above and below,
      // and a margin of 4. The margin is the same for every style made here; scrollbars and their
      // thumbs replace it later.
      style.offsets[0][side] = border;
      style.offsets[2][side] = 4;
    }
    style.offsets[1][0] = style.offsets[1][1] = padLeftRight;
    style.offsets[1][2] = style.offsets[1][3] = padTopBottom;
    style.alignment = alignment;
    return style;
  }

  // Needs the finished texture map, since styles copy instance IDs out of it. The styles are built
  // as locals, adjusted, and copied into the skin at the end, so a change made after that copy
  // would be lost.
  void MakeSkinStyles(SkinFields& skin, const std::map<std::string, int>& t)
  {
    SkinStyle box = MakeSkinStyle("box", t, "GameSkin/box.png", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 4, 4, 4, kUpperCenter);
    // The pressed picture serves for both off and on, so the eighth argument repeats
    // "GameSkin/button active.png".
    SkinStyle button = MakeSkinStyle("button", t, "GameSkin/button.png", "GameSkin/button hover.png", "GameSkin/button active.png",
                                     "GameSkin/button on.png", "GameSkin/button on hover.png", "GameSkin/button active.png", nullptr, 4, 6, 3,
                                     kMiddleCenter);
    button.states[1].textColor = ColorRGBAf(1, 1, 1, 1);
    // The box at the left at its own size (the whole picture is the top-left border
    // slice), lowered to the label's middle; the label beside it.
    SkinStyle toggle = MakeSkinStyle("toggle", t, "GameSkin/toggle.png", "GameSkin/toggle hover.png", "GameSkin/toggle active.png",
                                     "GameSkin/toggle on.png", "GameSkin/toggle on hover.png", "GameSkin/toggle on active.png", nullptr, 0, 0, 0,
                                     kUpperLeft);
    toggle.offsets[0][0] = toggle.offsets[0][2] = 14;
    // The label starts after the 14 pixel box and a gap of 4.
    toggle.offsets[1][0] = 18;
    toggle.offsets[1][2] = 1;
    // Negative overflow shrinks the drawn area: the picture begins 3 pixels further down while the
    // label stays where the padding puts it.
    toggle.offsets[3][2] = -3;
    SkinStyle label = MakeSkinStyle("label", t, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 2, 2, kUpperLeft);
    label.wordWrap = true;
    SkinStyle textField = MakeSkinStyle("textfield", t, "GameSkin/textfield.png", "GameSkin/textfield hover.png", nullptr,
                                        "GameSkin/textfield on.png", nullptr, nullptr, "GameSkin/textfield on.png", 4, 4, 3, kUpperLeft);
    textField.clipping = 1;
    // Copied after the clipping was set, so the text area takes over the text field's pictures,
    // padding and clipping and differs only in name and word wrap.
    SkinStyle textArea = textField;
    textArea.name = "textarea";
    textArea.wordWrap = true;
    SkinStyle window = MakeSkinStyle("window", t, "GameSkin/window.png", nullptr, nullptr, "GameSkin/window on.png", nullptr, nullptr, nullptr,
                                     6, 8, 8, kUpperCenter);
    // Larger than the title band, whose line is at row 21, so the band lies wholly in the top
    // slice and does not stretch. With the bottom border of 6, three of the picture's 32 rows are
    // left to stretch. A change of the band in kPanels needs a matching change here.
    window.offsets[0][2] = 23;
    window.offsets[1][2] = 26;
    // The padding starts the contents 26 pixels down, below the band; the offset takes the title
    // back up to 26 - 24 = 2 pixels from the top.
    window.contentOffset = Vector2f(0, -24);   // the title sits in the band
    SkinStyle hSlider = MakeSkinStyle("horizontalslider", t, "GameSkin/horizontalslider.png", nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, 3, 0, 0, kMiddleLeft);
    hSlider.fixedHeight = 12;
    // The slider is 12 high like its thumb, but 2 pixels less at top and bottom leave a track of
    // 8, the height of its picture.
    hSlider.offsets[3][2] = -2; hSlider.offsets[3][3] = -2;   // a thinner track than the thumb
    SkinStyle hThumb = MakeSkinStyle("horizontalsliderthumb", t, "GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png",
                                     "GameSkin/slider thumb active.png", nullptr, nullptr, nullptr, nullptr, 3, 0, 0, kMiddleLeft);
    hThumb.fixedWidth = 10; hThumb.fixedHeight = 12;
    SkinStyle vSlider = MakeSkinStyle("verticalslider", t, "GameSkin/verticalslider.png", nullptr, nullptr, nullptr, nullptr, nullptr,
                                      nullptr, 3, 0, 0, kMiddleLeft);
    vSlider.fixedWidth = 12;
    SkinStyle vThumb = MakeSkinStyle("verticalsliderthumb", t, "GameSkin/slider thumb.png", "GameSkin/slidert humb hover.png",
                                     "GameSkin/slider thumb active.png", nullptr, nullptr, nullptr, nullptr, 3, 0, 0, kMiddleLeft);
    // The same thumb pictures as in the horizontal slider, 10 by 12 pixels, here drawn 12 by 10.
    vThumb.fixedWidth = 12; vThumb.fixedHeight = 10;
    SkinStyle hScroll = MakeSkinStyle("horizontalscrollbar", t, "GameSkin/horizontal scrollbar.png", nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, 3, 0, 0, kMiddleLeft);
    hScroll.fixedHeight = 15;
    SkinStyle vScroll = MakeSkinStyle("verticalscrollbar", t, "GameSkin/vertical scrollbar.png", nullptr, nullptr, nullptr, nullptr,
                                      nullptr, nullptr, 3, 0, 0, kMiddleLeft);
    vScroll.fixedWidth = 15;
    SkinStyle scrollView = MakeSkinStyle("scrollview", t, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 0, 0, kUpperLeft);
    SkinStyle hScrollThumb = MakeSkinStyle("horizontalscrollbarthumb", t, "GameSkin/horizontal scrollbar thumb.png", nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, 3, 0, 0, kMiddleLeft);
    SkinStyle vScrollThumb = MakeSkinStyle("verticalscrollbarthumb", t, "GameSkin/vertical scrollbar thumb.png", nullptr, nullptr,
                                           nullptr, nullptr, nullptr, nullptr, 3, 0, 0, kMiddleLeft);
    // Replaces the margin of 4 that MakeSkinStyle gave on each side; the thumbs get 0 in the next
    // loop.
    for (SkinStyle* bar : {&hScroll, &vScroll})
      for (int side = 0; side < 4; ++side)
        bar->offsets[2][side] = 1;
    for (SkinStyle* thumb : {&hScrollThumb, &vScrollThumb})
      for (int side = 0; side < 4; ++side)
        thumb->offsets[2][side] = 0;
    // Found by name: a quiet caption for hints.
    SkinStyle hint = MakeSkinStyle("hint", t, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, 0, 2, 1, kUpperLeft);
    hint.wordWrap = true;
    // Each state carries its own text colour, so all eight have to be set for the hint to keep its
    // tint when hovered or focused.
    for (SkinState& state : hint.states)
      state.textColor = ColorRGBAf(0.62f, 0.72f, 0.86f, 1.0f);
    skin.customStyles = {hint};
    // This sequence is the order in which the fields are written, so it must follow the managed
    // skin class. The button, for instance, has to stay second, after the box.
    skin.styles = {{"m_Box", box}, {"m_Button", button}, {"m_Toggle", toggle}, {"m_Label", label}, {"m_TextField", textField},
                   {"m_TextArea", textArea}, {"m_Window", window}, {"m_HorizontalSlider", hSlider}, {"m_HorizontalSliderThumb", hThumb},
                   {"m_VerticalSlider", vSlider}, {"m_VerticalSliderThumb", vThumb}, {"m_HorizontalScrollbar", hScroll},
                   {"m_VerticalScrollbar", vScroll}, {"m_ScrollView", scrollView}, {"m_HorizontalScrollbarThumb", hScrollThumb},
                   {"m_VerticalScrollbarThumb", vScrollThumb}};
  }
}

namespace
{
  // Also the mark by which the final writing loop recognises the skin and adds its style fields,
  // so no other entry may use this ID.
  const std::int64_t kGameSkinLocalID = 11000;

  // An RGBA texture of the pixels (bottom row first), clamped: the skin's slices and
  // the round pictures must not bleed across their edges.
  Texture2D* MakePictureTexture(const char* name, int width, int height, const std::vector<ColorRGBA32>& pixels)
  {
    // The caller has to delete the texture; both callers put it into the list of made objects at
    // once. The pixel list must hold width times height entries, as the painters leave it.
    Texture2D* texture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
    texture->Reset();
    texture->SetName(name);
    texture->InitTexture(width, height, kTexFormatRGBA32, 0, 1);
    texture->SetWrapMode(1);
    texture->SetPixels32(0, pixels.data(), int(pixels.size()));
    return texture;
  }

  // The skin's textures and the skin itself, under their table rows.
  void AddGameSkin(const BuiltinResourceRow* rows, int rowCount, MonoScript& script, Font& font, SerializedFileWriter& writer,
                   std::vector<Object*>& made, std::vector<std::pair<std::int64_t, Object*> >& entries, SkinFields& fields)
  {
    // From texture name to instance ID, filled before the styles are made. Panels without a
    // Texture2D row in the table never get in.
    std::map<std::string, int> textures;
    for (const PanelLook& look : kPanels)
      for (int i = 0; i < rowCount; ++i)
        if (std::string(rows[i].name) == look.name && GetClassIDByName(rows[i].className) == ClassID::Texture2D)
        {
          std::vector<ColorRGBA32> pixels;
          PaintPanel(look, pixels);
          Texture2D* texture = MakePictureTexture(look.name, look.width, look.height, pixels);
          made.push_back(texture);
          // The 0 stands for the file being written. This entry lets the styles, which know only
          // the texture's instance ID, refer to its local ID.
          writer.MapInstanceID(texture->GetInstanceID(), 0, rows[i].localIdentifierInFile);
          entries.push_back({rows[i].localIdentifierInFile, texture});
          textures[look.name] = texture->GetInstanceID();
        }
    MonoBehaviour* skin = static_cast<MonoBehaviour*>(CreateObjectOfClass(ClassID::MonoBehaviour, 0, kMemBaseObject, kCreateObjectDefault));
    // The script gives the behaviour its class. Its own ID was mapped in the caller's loop over
    // the scripts, which therefore has to run before this function.
    skin->SetScript(PPtr<MonoScript>(&script));
    skin->SetName("GameSkin");
    made.push_back(skin);
    writer.MapInstanceID(skin->GetInstanceID(), 0, kGameSkinLocalID);
    entries.push_back({kGameSkinLocalID, skin});
    // The font too was mapped earlier by the caller, so the instance ID is enough here.
    fields.font.instanceID = font.GetInstanceID();
    MakeSkinStyles(fields, textures);
  }
}

bool WriteBuiltinResourcesFile(const std::string& path, const std::string& shaderFolder, std::string& error)
{
  int rowCount = 0;
  const BuiltinResourceRow* rows = BuiltinResourceManager::GetRows(rowCount);
  // Every row: the built-in script records, the font, the game's GUI skin with its
  // textures, the shaders, the materials over them, the pictures and the meshes. The
  // reader wants ascending local IDs.
  std::vector<const BuiltinResourceRow*> scripts;
  // Scripts are gathered first because the skin needs the GUISkin record before it can be made.
  for (int i = 0; i < rowCount; ++i)
    if (GetClassIDByName(rows[i].className) == ClassID::MonoScript)
      scripts.push_back(&rows[i]);
  std::sort(scripts.begin(), scripts.end(), [](const BuiltinResourceRow* a, const BuiltinResourceRow* b) {
    return a->localIdentifierInFile < b->localIdentifierInFile;
  });
  // Holds every object created below until the file is written. An object left out of this list
  // would not be deleted at the end, nor on the shader error path.
  std::vector<Object*> made;
  SerializedFileWriter writer;
  // The built-in font "Arial.ttf": DejaVu Sans embedded, so built-in text looks the
  // same on every machine; its glyphs go into the Alpha8 texture of the same name.
  std::ifstream fontFile(kBuiltinFontFile, std::ios::binary);
  std::vector<char> fontBytes((std::istreambuf_iterator<char>(fontFile)), std::istreambuf_iterator<char>());
  // Also catches a file that could not be opened, since reading it yields no bytes. No object
  // exists yet, so there is nothing to delete on this return.
  if (fontBytes.empty())
  {
    error = std::string("cannot read ") + kBuiltinFontFile;
    return false;
  }
  Texture2D* fontTexture = static_cast<Texture2D*>(CreateObjectOfClass(ClassID::Texture2D, 0, kMemBaseObject, kCreateObjectDefault));
  Font* font = static_cast<Font*>(CreateObjectOfClass(ClassID::Font, 0, kMemBaseObject, kCreateObjectDefault));
  fontTexture->Reset();
  fontTexture->SetName("Arial.ttf");
  fontTexture->InitTexture(256, 256, kTexFormatAlpha8, 0, 1);
  font->Reset();
  font->SetName("Arial.ttf");
  font->SetConvertCase(kFontDynamic);
  font->SetGrid(false, 16, 16);
  font->SetFontSize(16);
  // DejaVu Sans at 16 pixels: ascender 1901 and line gap (ascent + descent) 2384 of 2048 units.
  font->SetAscent(14.85f);
  font->SetLineSpacing(18.625f);
  font->SetTexture(fontTexture);
  font->GetFontData().assign(fontBytes.begin(), fontBytes.end());
  font->GetFontNamesForLoad().push_back(MakeEngineString("Arial"));
  font->GetFontNamesForLoad().push_back(MakeEngineString("DejaVu Sans"));
  made.push_back(font);
  made.push_back(fontTexture);
  // Rows of several classes share the name "Arial.ttf", so the class decides which object gets
  // which local ID. The material of that name is mapped later, when it is made.
  for (int i = 0; i < rowCount; ++i)
    if (std::string(rows[i].name) == "Arial.ttf" && GetClassIDByName(rows[i].className) == ClassID::Font)
      writer.MapInstanceID(font->GetInstanceID(), 0, rows[i].localIdentifierInFile);
    else if (std::string(rows[i].name) == "Arial.ttf" && GetClassIDByName(rows[i].className) == ClassID::Texture2D)
      writer.MapInstanceID(fontTexture->GetInstanceID(), 0, rows[i].localIdentifierInFile);
  std::vector<std::pair<std::int64_t, Object*> > entries;
  MonoScript* skinScript = nullptr;
  // Declared out here because AddGameSkin fills it early and the writing loop at the end still
  // needs it.
  SkinFields skinFields;
  for (const BuiltinResourceRow* row : scripts)
  {
    MonoScript* script = static_cast<MonoScript*>(CreateObjectOfClass(ClassID::MonoScript, 0, kMemBaseObject, kCreateObjectDefault));
    if (script == nullptr)
      continue;
    script->SetName(row->name);
    script->SetNames(EngineString(row->name), EngineString("ZentuEngine"), EngineString("ZentuEngine.dll"));
    made.push_back(script);
    writer.MapInstanceID(script->GetInstanceID(), 0, row->localIdentifierInFile);
    entries.push_back({row->localIdentifierInFile, script});
    // Without a GUISkin row in the table, the skin and its panel textures are left out and the
    // rest is written as usual.
    if (std::string(row->name) == "GUISkin")
      skinScript = script;
  }
  if (skinScript != nullptr)
    AddGameSkin(rows, rowCount, *skinScript, *font, writer, made, entries, skinFields);
  // The font and its texture were only mapped above; here they join the list of objects to write.
  for (int i = 0; i < rowCount; ++i)
  {
    if (std::string(rows[i].name) != "Arial.ttf")
      continue;
    int classID = GetClassIDByName(rows[i].className);
    if (classID == ClassID::Font)
      entries.push_back({rows[i].localIdentifierInFile, font});
    else if (classID == ClassID::Texture2D)
      entries.push_back({rows[i].localIdentifierInFile, fontTexture});
  }
  // By table name, for the materials further down. A row without a text never gets in, and that is
  // how its materials come to be skipped.
  std::map<std::string, Shader*> shaders;
  for (int i = 0; i < rowCount; ++i)
  {
    std::string text;
    if (GetClassIDByName(rows[i].className) != ClassID::Shader)
      continue;
    const ShaderTextSource source = RowShaderText(rows[i].name, shaderFolder, text);
    if (source == ShaderTextSource::kNone)
      continue;
    if (source == ShaderTextSource::kUnreadable)
    {
      error = "cannot read " + text;
      // An unreadable shader file ends the work before anything was written, so only the objects
      // made so far have to go.
      for (Object* object : made)
        DeleteObject(object);
      return false;
    }
    Shader* shader = static_cast<Shader*>(CreateObjectOfClass(ClassID::Shader, 0, kMemBaseObject, kCreateObjectDefault));
    shader->SetName(rows[i].name);
    shader->AssignScriptText(EngineString(text.c_str()));
    made.push_back(shader);
    shaders[rows[i].name] = shader;
    writer.MapInstanceID(shader->GetInstanceID(), 0, rows[i].localIdentifierInFile);
    entries.push_back({rows[i].localIdentifierInFile, shader});
  }
  // The pictures painted here.
  std::map<std::string, Texture2D*> pictures;
  for (int i = 0; i < rowCount; ++i)
  {
    BuiltinPicture picture;
    // The class is tested first, so nothing is painted for other rows. The font's texture and the
    // skin's panels have names the painter does not know, so they are not added a second time
    // here.
    if (GetClassIDByName(rows[i].className) != ClassID::Texture2D || !PaintBuiltinPicture(rows[i].name, picture))
      continue;
    Texture2D* texture = MakePictureTexture(rows[i].name, picture.width, picture.height, picture.pixels);
    made.push_back(texture);
    writer.MapInstanceID(texture->GetInstanceID(), 0, rows[i].localIdentifierInFile);
    entries.push_back({rows[i].localIdentifierInFile, texture});
    pictures[rows[i].name] = texture;
  }
  // The class test is needed because "Arial.ttf" names a font and a texture as well. The lookup
  // among the made shaders keeps the at() below from failing when a shader was left out.
  for (int i = 0; i < rowCount; ++i)
    if (GetClassIDByName(rows[i].className) == ClassID::Material && kMaterialShaders.count(rows[i].name) &&
        shaders.count(kMaterialShaders.at(rows[i].name)))
    {
      Material* material = static_cast<Material*>(CreateObjectOfClass(ClassID::Material, 0, kMemBaseObject, kCreateObjectDefault));
      material->SetName(rows[i].name);
      material->SetShaderReference(shaders.at(kMaterialShaders.at(rows[i].name)));
      // A start texture is optional: if its picture has no row, the material is still written,
      // without the texture.
      if (kMaterialTextures.count(rows[i].name) && pictures.count(kMaterialTextures.at(rows[i].name)))
        material->GetSavedProperties().GetOrAddTexEnv(FastPropertyName("_MainTex")).m_Texture =
            PPtr<Texture>(pictures.at(kMaterialTextures.at(rows[i].name)));
      made.push_back(material);
      if (std::string(rows[i].name) == "Arial.ttf")
      {
        writer.MapInstanceID(material->GetInstanceID(), 0, rows[i].localIdentifierInFile);
        // The font refers to this material, so it is mapped explicitly just before. Font, material
        // and texture thus form one group whose references all stay within the file.
        font->SetMaterial(PPtr<Object>(material));
        // A text mesh drawn with the font's material samples the glyphs from it.
        material->GetSavedProperties().GetOrAddTexEnv(FastPropertyName("_MainTex")).m_Texture = PPtr<Texture>(fontTexture);
      }
      entries.push_back({rows[i].localIdentifierInFile, material});
    }
  // The meshes GameObject.CreatePrimitive hands out.
  // The older meshes of the same names are the same shapes.
  const std::map<std::string, std::string> kPrimitiveMeshes = {{"Cube.fbx", "builtin cube"}, {"New-Plane.fbx", "builtin plane"},
    {"New-Sphere.fbx", "builtin sphere"}, {"New-Capsule.fbx", "builtin capsule"}, {"New-Cylinder.fbx", "builtin cylinder"},
    {"Plane.fbx", "builtin plane"}, {"Sphere.fbx", "builtin sphere"}, {"Capsule.fbx", "builtin capsule"}, {"Cylinder.fbx", "builtin cylinder"}};
  // Each matching row gets a mesh of its own, even where two names mean one shape: "New-Plane.fbx"
  // and "Plane.fbx" become two objects with different local IDs.
  for (int i = 0; i < rowCount; ++i)
    if (GetClassIDByName(rows[i].className) == ClassID::Mesh && kPrimitiveMeshes.count(rows[i].name))
    {
      Mesh* mesh = static_cast<Mesh*>(CreateObjectOfClass(ClassID::Mesh, 0, kMemBaseObject, kCreateObjectDefault));
      made.push_back(mesh);
      MakePrimitiveMesh(*mesh, kPrimitiveMeshes.at(rows[i].name));
      mesh->SetName(rows[i].name);
      entries.push_back({rows[i].localIdentifierInFile, mesh});
    }
  // The passes above added entries kind by kind, not by ID. This sort gives the ascending order,
  // whatever order the table has.
  std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  for (const auto& entry : entries)
    if (entry.first == kGameSkinLocalID)
      writer.AddObjectWithFields(entry.first, *entry.second, -1, skinFields);
    else
      writer.AddObject(entry.first, *entry.second);
  // The result is not looked at: an existing folder is fine, and a folder that could not be made
  // shows up when the file cannot be written.
  std::error_code ignored;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ignored);
  // The objects have to live until this returns; they are deleted just after, whether or not the
  // write succeeded.
  bool written = writer.WriteToFile(path);
  for (Object* object : made)
    DeleteObject(object);
  if (!written)
    error = "cannot write " + path;
  return written;
}

// The shader folder has to be the one given to WriteBuiltinResourcesFile. With another one, a
// shader could be listed here whose local ID is not in the resources file.
void AddBuiltinShadersToScriptMapper(ScriptMapper& mapper, const std::string& shaderFolder, SerializedFileWriter& writer,
                                     const std::function<Object*()>& makePlaceholder)
{
  // Starts with the names the mapper already has, so a game's own shader comes before a built-in
  // one of the same name.
  std::set<std::string> taken;
  for (const auto& entry : mapper.GetShaders().GetObjectToName())
    taken.insert(entry.second.c_str());
  const int resourcesFile = writer.AddExternal(kBuiltinResourcesPathName);
  int rowCount = 0;
  const BuiltinResourceRow* rows = BuiltinResourceManager::GetRows(rowCount);
  for (int i = 0; i < rowCount; ++i)
  {
    std::string text;
    // Unlike the resources file's own build, an unreadable text is no error here; the shader just
    // stays out of the mapper.
    if (GetClassIDByName(rows[i].className) != ClassID::Shader || RowShaderText(rows[i].name, shaderFolder, text) != ShaderTextSource::kText)
      continue;
    // The mapper goes by the name inside the shader's text, not by the table name. The insert also
    // turns away repeats, so when two rows carry the same shader name the first one stays.
    const std::string name = ShaderNameOfText(text);
    if (name.empty() || !taken.insert(name).second)
      continue;
    // A stand-in gives the reference an instance ID; it is stored as the resources file's object.
    Object* placeholder = makePlaceholder();
    // The index of the external file, instead of 0, makes the stored reference point into the
    // resources file at the row's local ID. The placeholder is not deleted here; that is left to
    // whoever supplied makePlaceholder.
    writer.MapInstanceID(placeholder->GetInstanceID(), resourcesFile, rows[i].localIdentifierInFile);
    mapper.AddShader(placeholder->GetInstanceID(), EngineString(name.c_str()));
  }
}
