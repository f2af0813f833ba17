/*
 * Lays out, measures and draws one GUI element: a background chosen by its state, then text and an
 * image inside the padding. Drawing starts by picking a state, and PlaceContent turns the content
 * rect, the text's size and the image's size into two placed rects. Drawing, measuring and cursor
 * lookup get their text layout from shared generators, and nearly all ask with the same wrap
 * rules, so a cursor lands where the glyphs are drawn. Colours and the enabled flag come from the
 * global GUI state. The clip rect and the device matrices are global too, so code that changes
 * them here puts them back before it returns.
 */
#include "Runtime/IMGUI/GUIStyle.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/GfxDevice/FastPropertyName.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/BuiltinTextures.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/Graphics/Texture2D.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/GUIMaterials.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Shaders/Material.h"
#include "Runtime/Text/DrawGUITexture.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshBuilder.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  // Kept as an instance ID, not a pointer, and looked up at each use, so a default font destroyed
  // in the meantime gives way to the built-in one.
  int s_DefaultFont = 0;
  constexpr float kTabSize = 16.0f;

  // Halves go up on both sides of zero: 2.5 gives 3 and -2.5 gives -2, where std::round would give
  // -3. Rounding therefore does not change direction at the origin.
  float Nearest(float v) { return std::floor(v + 0.5f); }

  // A state takes part in the choice of GetStyleState when its background is a live texture. A
  // text colour alone does not make it count.
  bool Counts(const GUIStyleState& state)
  {
    return state.background != 0 && dynamic_cast<Texture*>(FindObjectByInstanceID(state.background)) != nullptr;
  }

  Texture* ResolveTexture(int instanceID)
  {
    return instanceID != 0 ? dynamic_cast<Texture*>(FindObjectByInstanceID(instanceID)) : nullptr;
  }

  // Disabled GUIs draw everything at half alpha.
  ColorRGBAf Faded(ColorRGBAf c)
  {
    if (!GetGUIState().enabled)
      c.a *= 0.5f;
    return c;
  }

  // Stretches the white texture over the rect, so the tint is the colour seen. The blend material
  // applies the GUI's clip texture to it as well.
  void DrawSolid(const Rectf& rect, const ColorRGBAf& color)
  {
    if (Texture2D* white = GetBuiltinWhiteTexture())
      DrawGUITexture(rect, white, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(color), GUIStyle::GetBlendMaterial());
  }

  // One rectangle for a selection on one line; otherwise the rest of the first line,
  // the full middle lines as one block and, unless it ends at the line's start, the
  // start of the last line.
  std::vector<Rectf> SelectionRectsIn(const Rectf& c, Vector2f a, Vector2f b, float lh)
  {
    // With c at x 10 and width 100, a line height of 16, a = (40, 0) and b = (30, 32), the parts
    // are (40, 0, 70, 16), (10, 16, 100, 16) and (10, 32, 21, 16). When the two ends lie on
    // neighbouring lines the middle block has height 0.
    std::vector<Rectf> out;
    if (a.y == b.y)
    {
      out.push_back(Rectf(a.x, a.y, b.x - a.x + 1, lh));
      return out;
    }
    out.push_back(Rectf(a.x, a.y, c.x + c.width - a.x, lh));
    out.push_back(Rectf(c.x, a.y + lh, c.width, b.y - a.y - lh));
    if (b.x != c.x)
      out.push_back(Rectf(c.x, b.y, b.x - c.x + 1, lh));
    return out;
  }

  // Gives a zero size for image position 3, text alone, so callers treat a suppressed image like a
  // missing one.
  Vector2f ImageSize(const GUIStyle& style, Texture* image)
  {
    if (image == nullptr || style.imagePosition == 3)
      return Vector2f(0, 0);
    return Vector2f(float(image->GetDataWidth()), float(image->GetDataHeight()));
  }
}

void GUIStyle::SetDefaultFont(Font* font)
{
  s_DefaultFont = font != nullptr ? font->GetInstanceID() : 0;
}

bool GUIStyle::OwnFontResolves() const
{
  return font != 0 && dynamic_cast<Font*>(FindObjectByInstanceID(font)) != nullptr;
}

Font* GUIStyle::GetFontOrDefault() const
{
  // The order is the style's own font, the default font, then the built-in one. The result can
  // still be null, which GetLineHeight and RenderText check for.
  if (Font* own = font != 0 ? dynamic_cast<Font*>(FindObjectByInstanceID(font)) : nullptr)
    return own;
  if (Font* fallback = s_DefaultFont != 0 ? dynamic_cast<Font*>(FindObjectByInstanceID(s_DefaultFont)) : nullptr)
    return fallback;
  Font* builtin = GetBuiltinFont();
  if (builtin == nullptr)
    LogString("Couldn't load default font or font material!");
  return builtin;
}

// Later tests override earlier ones: hover, then focus, then active, then disabled. The result
// refers to a member of this style, so it must not outlive the style or be kept across changes to
// it.
const GUIStyleState& GUIStyle::GetStyleState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
  const GUIStyleState& h = on ? onHover : hover;
  const GUIStyleState& f = on ? onFocused : focused;
  const GUIStyleState& a = on ? onActive : active;
  const GUIStyleState& n = on ? onNormal : normal;
  const GUIStyleState* candidate = &n;
  if (isHover && Counts(h))
    candidate = &h;
  // A focused element without a focused background takes the hover one, even when the mouse is
  // elsewhere.
  if (hasKeyboardFocus)
  {
    if (Counts(f))
      candidate = &f;
    else if (Counts(h))
      candidate = &h;
  }
  // Active needs hover as well, so a held button goes back to another look while the mouse is
  // dragged off it.
  if (isActive && isHover && Counts(a))
    candidate = &a;
  if (!GetGUIState().enabled)
    candidate = &n;
  if (on && !Counts(*candidate))
    candidate = &onNormal;
  // The last resort is normal, with or without a background. An element that is on but has no
  // onNormal background thus gets its text colour from normal too.
  return Counts(*candidate) ? *candidate : normal;
}

// Padding wider than the rect gives a negative size, which is not clamped here.
Rectf GUIStyle::ContentRect(const Rectf& r) const
{
  return Rectf(r.x + padding.left, r.y + padding.top, r.width - padding.left - padding.right, r.height - padding.top - padding.bottom);
}

// The rect matters for word wrap alone; otherwise the wrap width stays 0. The result can be null,
// so each caller has to test it.
TextMeshGenerator2* GUIStyle::GetGenerator(const Rectf& r, const UInt16* text, int length, Texture* image) const
{
  float wrapWidth = 0;
  int size = fontSize, style = fontStyle;
  if (wordWrap)
  {
    if (imagePosition == 2)
      return nullptr;
    const Rectf c = ContentRect(r);
    wrapWidth = c.width;
    // An image beside the text takes its scaled width from the wrap width. With a content rect of
    // 100x20 and a 40x40 image the scale is min(20/40, 100/40) = 0.5, so the text wraps at 100 -
    // 20 = 80.
    if (imagePosition == 0 && image != nullptr && image->GetDataWidth() > 0 && image->GetDataHeight() > 0)
    {
      const float scale = std::clamp(std::min(c.height / float(image->GetDataHeight()), c.width / float(image->GetDataWidth())), 0.0f, 1.0f);
      wrapWidth -= Nearest(scale * float(image->GetDataWidth()));
    }
    if (!OwnFontResolves())
      size = style = 0;
  }
  return TextMeshGenerator2::Get(text, length, GetFontOrDefault(), alignment, wrapWidth, kTabSize, size, style);
}

// Measures the text first, fits the image into what is left, then aligns the two as one block. The
// generator is handed back so that DrawContent draws the very layout measured here.
GUIContentPlaces GUIStyle::PlaceContent(const Rectf& r, const UInt16* text, int length, Texture* image) const
{
  GUIContentPlaces out;
  const Rectf c = ContentRect(r);
  float tw = 0, th = 0;
  if (length > 0 && imagePosition != 2)
    if (TextMeshGenerator2* g = GetGenerator(r, text, length, image))
    {
      tw = g->GetBounds().width;
      th = g->GetBounds().height;
      out.generator = g;
    }
  const Vector2f isz = ImageSize(*this, image);
  float iw = 0, ih = 0, W = 0, H = 0;
  if (isz.x > 0 && isz.y > 0)
  {
    float s = 1;
    // Beside the text the image gets the width the text leaves, and it is not enlarged. In a
    // 100x20 rect with text 60 wide, an 80x40 image scales by min(40/80, 20/40) = 0.5 to 40x20.
    // Text wider than the rect brings the scale to 0 and the image disappears.
    if (imagePosition == 0)
      s = std::clamp(std::min((c.width - tw) / isz.x, c.height / isz.y), 0.0f, 1.0f);
    else if (imagePosition == 1)
      s = std::clamp(std::min((c.height - th) / isz.y, c.width / isz.x), 0.0f, 1.0f);
    else if (imagePosition == 2)
      s = std::min({c.height / isz.y, c.width / isz.x, 1.0f});
    iw = Nearest(s * isz.x);
    ih = Nearest(s * isz.y);
  }
  switch (imagePosition)
  {
    case 0: W = tw + iw; H = std::max(th, ih); break;
    case 1: W = std::max(tw, iw); H = th + ih; break;
    case 2: W = iw; H = ih; break;
    default: W = tw; H = th; break;
  }
  // Shares of the spare room put left of and above the block, for alignments running row by row
  // from upper left to lower right.
  static const float kFractions[9][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}};
  const int a = alignment >= 0 && alignment <= 8 ? alignment : 0;
  // For alignment 4, a block 40 wide in a width of 100 starts 30 in. One 120 wide starts at -10,
  // sticking out equally on both sides. The origin is rounded to whole pixels.
  const float px = Nearest((c.width - W) * kFractions[a][0] + c.x + contentOffset.x);
  const float py = Nearest((c.height - H) * kFractions[a][1] + c.y + contentOffset.y);
  switch (imagePosition)
  {
    // Image and text are each centred on the block's height. The text starts one pixel after the
    // image, and that pixel is not counted in the block's width.
    case 0:
      if (iw > 0)
        out.image = Rectf(px, (H - ih) * 0.5f + py, iw, ih);
      if (tw > 0)
        out.text = Rectf(iw > 0 ? px + iw + 1 : px, (H - th) * 0.5f + py, tw, th);
      break;
    case 1:
      if (iw > 0)
        out.image = Rectf(Nearest((W - iw) * 0.5f + px), py, iw, ih);
      if (tw > 0)
        out.text = Rectf(Nearest((W - tw) * 0.5f + px), py + ih, tw, th);
      break;
    case 2:
      if (iw > 0)
        out.image = Rectf(Nearest((W - iw) * 0.5f + px), py, iw, ih);
      break;
    default:
      if (tw > 0)
        out.text = Rectf(px, py, tw, th);
      break;
  }
  // DrawContent compares the block's size with the content rect to decide whether it must clip.
  out.blockWidth = W;
  out.blockHeight = H;
  return out;
}

// The image counts at its full size here, whereas PlaceContent may shrink it to fit the rect.
Vector2f GUIStyle::CalcSize(const UInt16* text, int length, Texture* image) const
{
  if (fixedWidth != 0 && fixedHeight != 0)
    return Vector2f(fixedWidth, fixedHeight);
  float tw = 0, th = 0;
  if (length > 0 && imagePosition != 2)
    if (TextMeshGenerator2* g = GetGenerator(Rectf(0, 0, 0, 0), text, length, image))
    {
      tw = g->GetBounds().width;
      th = g->GetBounds().height;
    }
  const Vector2f i = ImageSize(*this, image);
  Vector2f size;
  switch (imagePosition)
  {
    case 0: size = Vector2f(i.x + tw, std::max(i.y, th)); break;
    case 1: size = Vector2f(std::max(i.x, tw), i.y + th); break;
    case 2: size = i; break;
    default: size = Vector2f(tw, th); break;
  }
  // Content with neither text nor image is still one line high, so an empty text field does not
  // collapse to its padding.
  if (length == 0 && image == nullptr && imagePosition != 2)
    size.y = GetLineHeight();
  // A fixed size is the whole outer size, so padding is added just to the measured dimension.
  return Vector2f(fixedWidth != 0 ? fixedWidth : size.x + float(padding.left + padding.right),
                  fixedHeight != 0 ? fixedHeight : size.y + float(padding.top + padding.bottom));
}

float GUIStyle::CalcHeight(const UInt16* text, int length, Texture* image, float width) const
{
  if (fixedHeight != 0)
    return fixedHeight;
  float th = 0;
  // The width decides where the text wraps. The height of 1000 keeps a usual image beside the text
  // from being shrunk by height, leaving the width as its limit.
  if (length > 0 && imagePosition != 2)
    if (TextMeshGenerator2* g = GetGenerator(Rectf(0, 0, width, 1000), text, length, image))
      th = g->GetBounds().height;
  const float ih = ImageSize(*this, image).y;
  float h = th;
  if (imagePosition == 0)
    h = std::max(ih, th);
  else if (imagePosition == 1)
    h = ih + th;
  else if (imagePosition == 2)
    h = ih;
  return float(padding.top) + h + float(padding.bottom);
}

void GUIStyle::CalcMinMaxWidth(const UInt16* text, int length, Texture* image, float& minWidth, float& maxWidth) const
{
  if (fixedWidth != 0)
  {
    minWidth = maxWidth = fixedWidth;
    return;
  }
  float tw = 0;
  if (length > 0)
  {
    const bool own = OwnFontResolves();
    // A wrap width of 0 measures the text unwrapped, which is its widest useful size.
    if (TextMeshGenerator2* g = TextMeshGenerator2::Get(text, length, GetFontOrDefault(), alignment, 0, kTabSize, own ? fontSize : 0, own ? fontStyle : 0))
      tw = g->GetBounds().width;
  }
  maxWidth = tw;
  // Wrapping text may be squeezed to 32 pixels, but shorter text keeps its own width: 200 gives a
  // minimum of 32, while 20 gives 20.
  minWidth = wordWrap ? std::min(tw, 32.0f) : tw;
  if (image != nullptr)
  {
    const float iw = float(image->GetDataWidth());
    if (imagePosition == 0)
    {
      minWidth += iw;
      maxWidth += iw;
    }
    else if (imagePosition == 1)
    {
      minWidth = std::max(minWidth, iw);
      maxWidth = std::max(maxWidth, iw);
    }
    else if (imagePosition == 2)
      minWidth = maxWidth = iw;
  }
  minWidth += float(padding.left + padding.right);
  maxWidth += float(padding.left + padding.right);
}

// The height is 0 when no font can be found, so code that steps by lines must not rely on it being
// positive.
float GUIStyle::GetLineHeight() const
{
  Font* f = GetFontOrDefault();
  return f != nullptr ? f->GetLineHeightForSize(fontSize) : 0.0f;
}

// The result includes clipOffset. The drawing callers subtract it again, because they place their
// rects without it.
Vector2f GUIStyle::GetCursorPixelPosition(const Rectf& r, const UInt16* text, int length, Texture* image, int index) const
{
  TextMeshGenerator2* g = GetGenerator(r, text, length, image);
  if (g == nullptr)
    return Vector2f(0, 0);
  return g->GetCursorPosition(ContentRect(r), index) + contentOffset + clipOffset;
}

int GUIStyle::GetCursorStringIndex(const Rectf& r, const UInt16* text, int length, Texture* image, Vector2f point) const
{
  TextMeshGenerator2* g = GetGenerator(r, text, length, image);
  if (g == nullptr)
    return 0;
  // Takes off the same offsets that GetCursorPixelPosition adds, so a position from there can be
  // passed back in here.
  return g->GetCursorIndexAtPosition(ContentRect(r), point - contentOffset - clipOffset);
}

// The two indices may come in either order. Equal ones give a single rect one pixel wide, not an
// empty list.
std::vector<Rectf> GUIStyle::SelectionRects(const Rectf& r, const UInt16* text, int length, Texture* image, int first, int last) const
{
  const Vector2f a = GetCursorPixelPosition(r, text, length, image, std::min(first, last)) - clipOffset;
  const Vector2f b = GetCursorPixelPosition(r, text, length, image, std::max(first, last)) - clipOffset;
  return SelectionRectsIn(ContentRect(r), a, b, GetLineHeight());
}

Material* GUIStyle::GetBlitMaterial() { return GetGUIBlitMaterial(); }
Material* GUIStyle::GetBlendMaterial() { return GetGUIBlendMaterial(); }
Material* GUIStyle::GetTextMaterial() { return GetGUITextMaterial(); }

void GUIStyle::Draw(const Rectf& R, const UInt16* text, int length, Texture* image, bool isHover, bool isActive, bool on,
                    bool hasKeyboardFocus) const
{
  const float w = fixedWidth != 0 ? fixedWidth : R.width;
  const float h = fixedHeight != 0 ? fixedHeight : R.height;
  const float x0 = Nearest(R.x), y0 = Nearest(R.y);
  // Rounds the edges, not the size, so that elements sharing an edge meet without a gap. For x
  // 10.4 and width 20.3 the edges are 10 and 31, giving a width of 21, and a neighbour starting at
  // 30.7 also starts at 31.
  const Rectf r(x0, y0, Nearest(R.x + w) - x0, Nearest(R.y + h) - y0);
  const GUIStyleState& state = GetStyleState(isHover, isActive, on, hasKeyboardFocus);
  DrawBackground(r, state);
  DrawContent(r, text, length, image, state);
}

void GUIStyle::DrawBackground(const Rectf& r, const GUIStyleState& state) const
{
  Texture* background = ResolveTexture(state.background);
  if (background == nullptr)
    return;
  const GUIState& gui = GetGUIState();
  const ColorRGBAf color = Faded(gui.color * gui.backgroundColor);
  // Overflow enlarges the background alone; content is still laid out in the original rect.
  const Rectf drawn(r.x - float(overflow.left), r.y - float(overflow.top), r.width + float(overflow.left + overflow.right),
                    r.height + float(overflow.top + overflow.bottom));
  DrawGUITexture(drawn, background, Rectf(0, 0, 1, 1), border.left, border.right, border.top, border.bottom, ColorRGBA32(color),
                 GetBlendMaterial());
}

void GUIStyle::DrawContent(const Rectf& r, const UInt16* text, int length, Texture* image, const GUIStyleState& state) const
{
  const GUIContentPlaces places = PlaceContent(r, text, length, image);
  const Rectf c = ContentRect(r);
  const GUIState& gui = GetGUIState();
  // The state's text colour tints the text but not the image, which takes the GUI colours alone.
  const ColorRGBAf textColor = Faded(gui.color * state.textColor * gui.contentColor);
  const ColorRGBAf imageColor = Faded(gui.contentColor * gui.color);
  bool clipped = false;
  Rectf saved;
  // The clip is narrowed just when the block does not fit, so content that fits leaves the global
  // clip rect untouched.
  if (textClipping == 1 && (c.width < places.blockWidth || c.height < places.blockHeight))
  {
    saved = GetGUIClipRect();
    Rectf clip(c.x + clipOffset.x + contentOffset.x, c.y + clipOffset.y + contentOffset.y, c.width, c.height);
    // Intersecting with the current clip keeps the content inside any enclosing area.
    clip.IntersectWith(saved);
    SetGUIClipRect(clip);
    clipped = true;
  }
  if (places.text.width > 0 && places.generator != nullptr)
    RenderText(places.text, *places.generator, textColor);
  if (places.image.width > 0 && image != nullptr)
    DrawGUITexture(places.image, image, Rectf(0, 0, 1, 1), 0, 0, 0, 0, ColorRGBA32(imageColor), GetBlendMaterial());
  if (clipped)
    SetGUIClipRect(saved);
}

void GUIStyle::RenderText(const Rectf& place, TextMeshGenerator2& generator, const ColorRGBAf& color) const
{
  Font* font = GetFontOrDefault();
  Material* material = font != nullptr ? GetTextMaterial() : nullptr;
  // The device check has to come before GetGfxDevice below. Without a material or a device the
  // text is skipped.
  if (material == nullptr || !HasGfxDevice())
    return;
  static FastPropertyName colorName("_Color");
  static FastPropertyName mainTexName("_MainTex");
  // All styles share one text material, so the colour has to be set for each draw or the previous
  // text's colour would stay.
  material->SetColor(colorName.index, color);
  Texture* glyphs = font->GetTexture().Get();
  if (glyphs == nullptr)
    if (Material* fontMaterial = dynamic_cast<Material*>(font->GetMaterial().Get()))
      glyphs = fontMaterial->GetTexture(mainTexName.index);

  GfxDevice& device = GetGfxDevice();
  // The view matrix is replaced below, not multiplied. Without putting it back, later drawing
  // would inherit this text's scale and offset.
  const Matrix4x4f world = device.GetWorldMatrix();
  const Matrix4x4f view = device.GetViewMatrix();
  const Vector2f o = generator.GetAlignmentOffset(place);
  Font* layoutFont = generator.GetFont();
  const float pixelScale = layoutFont != nullptr ? layoutFont->GetGridPixelScale() : 1.0f;
  // The mesh is in the layout font's grid pixels. With a pixel scale of 2 the view scales by 0.5,
  // so a glyph 20 units wide covers 10. The offset sits in the translation column and is not
  // scaled.
  const float scale = pixelScale != 0 ? 1.0f / pixelScale : 1.0f;
  Matrix4x4f textView = Matrix4x4f::Identity();
  textView(0, 0) = scale;
  textView(1, 1) = scale;
  textView(0, 3) = o.x;
  textView(1, 3) = o.y;
  device.SetViewMatrix(textView);
  generator.RenderMesh(material, glyphs);
  device.SetViewMatrix(view);
  device.SetWorldMatrix(world);
}

// When this returns true the caller must set the clip back to saved. When it returns false, saved
// has not been written and must not be used.
bool GUIStyle::PushContentClip(const Rectf& r, Rectf& saved) const
{
  if (textClipping != 1)
    return false;
  saved = GetGUIClipRect();
  Rectf c = ContentRect(r);
  c.IntersectWith(saved);
  c.x += clipOffset.x + contentOffset.x;
  c.y += clipOffset.y + contentOffset.y;
  SetGUIClipRect(c);
  return true;
}

void GUIStyle::DrawCursor(const Rectf& r, const UInt16* text, int length, Texture* image, int index, const ColorRGBAf& cursorColor) const
{
  if (!GetGUIState().enabled)
    return;
  const float lh = GetLineHeight();
  const Vector2f p = GetCursorPixelPosition(r, text, length, image, index);
  DrawSolid(Rectf(p.x - clipOffset.x, p.y - clipOffset.y, 1, lh), GetGUIState().color * cursorColor);
}

void GUIStyle::DrawCursorAndSelection(const Rectf& r, const UInt16* text, int length, Texture* image, int first, int last,
                                      const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
  if (!GetGUIState().enabled)
    return;
  const float lh = GetLineHeight();
  Rectf saved;
  const bool clipped = PushContentClip(r, saved);
  Rectf c = ContentRect(r);
  // Full-width selection lines then span the clipped area instead of the whole content rect.
  if (clipped)
    c = GetGUIClipRect();
  const ColorRGBAf guiColor = GetGUIState().color;
  // An empty range is a cursor, one pixel wide and one line high; otherwise the range is drawn as
  // selection blocks.
  if (first == last)
  {
    Vector2f p = GetCursorPixelPosition(r, text, length, image, first) - clipOffset;
    // A cursor after a text that fills the rect stays inside it.
    if (first == length && p.x >= r.x + r.width)
      p.x -= 1;
    DrawSolid(Rectf(p.x, p.y, 1, lh), guiColor * cursorColor);
  }
  else
  {
    const Vector2f a = GetCursorPixelPosition(r, text, length, image, std::min(first, last)) - clipOffset;
    const Vector2f b = GetCursorPixelPosition(r, text, length, image, std::max(first, last)) - clipOffset;
    for (const Rectf& part : SelectionRectsIn(c, a, b, lh))
      DrawSolid(part, guiColor * selectionColor);
  }
  if (clipped)
    SetGUIClipRect(saved);
}

void GUIStyle::DrawComposition(const Rectf& r, const UInt16* text, int length, Texture* image, int first, int last,
                               const GUIStyleState& state) const
{
  const GUIState& gui = GetGUIState();
  if (!gui.enabled)
    return;
  const ColorRGBAf color = gui.color * state.textColor * gui.contentColor;
  const float lh = GetLineHeight();
  // The underline is 3% of the line height but at least one pixel, and its lower edge lies at 95%
  // of the line. A line height of 20 gives thickness 1 at 18 below the top; 100 gives 3 at 92.
  const float thickness = std::max(0.03f * lh, 1.0f);
  const float drop = 0.95f * lh - thickness;
  Rectf saved;
  const bool clipped = PushContentClip(r, saved);
  Rectf c = ContentRect(r);
  if (clipped)
    c = GetGUIClipRect();
  Vector2f a = GetCursorPixelPosition(r, text, length, image, std::min(first, last)) - clipOffset;
  const Vector2f b = GetCursorPixelPosition(r, text, length, image, std::max(first, last)) - clipOffset;
  float x = a.x;
  // Each pass underlines one line to the right edge, then moves to the start of the next. The
  // tolerance absorbs float error in the line positions, and the counter bounds the loop.
  for (int line = 0; a.y < b.y - 0.01f && line < TextMeshGenerator2::kMaxCharacters; ++line)
  {
    DrawSolid(Rectf(x, a.y + drop, c.x + c.width - x + 1, thickness), color);
    x = c.x;
    // Stepping by at least one pixel keeps the loop moving even when the line height is 0.
    a.y += std::max(std::ceil(lh), 1.0f);
  }
  // Draws the last line's part up to the end of the range. For a range on one line the loop above
  // has not run, so this starts at the range's own start.
  DrawSolid(Rectf(x, a.y + drop, b.x - x + 1, thickness), color);
  if (clipped)
    SetGUIClipRect(saved);
}

void GUIStyle::DrawWithTextSelection(const Rectf& R, const UInt16* text, int length, Texture* image, bool isHover, bool isActive,
                                     bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition, int first, int last,
                                     const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const
{
  const float w = fixedWidth != 0 ? fixedWidth : R.width;
  const float h = fixedHeight != 0 ? fixedHeight : R.height;
  const Rectf r(Nearest(R.x), Nearest(R.y), Nearest(w), Nearest(h));
  const GUIStyleState& state = GetStyleState(isHover, isActive, on, hasKeyboardFocus);
  DrawBackground(r, state);
  // Drawn between background and content, so the glyphs stay on top of the selection. Without
  // keyboard focus there is neither a cursor nor a selection.
  if (hasKeyboardFocus)
  {
    if (drawSelectionAsComposition)
    {
      DrawComposition(r, text, length, image, first, last, state);
      // Collapsing the range makes the next call draw a cursor at its end, not a selection block
      // over the underlined text.
      first = last;
    }
    DrawCursorAndSelection(r, text, length, image, first, last, cursorColor, selectionColor);
  }
  DrawContent(r, text, length, image, state);
}
