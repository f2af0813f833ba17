#include "Runtime/IMGUI/GUIStyle.h"
#include <algorithm>
#include <cmath>
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Graphics/Texture.h"
#include "Runtime/IMGUI/GUIClip.h"
#include "Runtime/IMGUI/TextMeshGenerator2.h"
#include "Runtime/Text/Font.h"
#include "Runtime/Text/TextMeshBuilder.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  int s_DefaultFont = 0;
  constexpr float kTabSize = 16.0f;

  float Nearest(float v) { return std::floor(v + 0.5f); }

  bool Counts(const GUIStyleState& state)
  {
    return state.background != 0 && dynamic_cast<Texture*>(FindObjectByInstanceID(state.background)) != nullptr;
  }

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
  if (Font* own = font != 0 ? dynamic_cast<Font*>(FindObjectByInstanceID(font)) : nullptr)
    return own;
  if (Font* fallback = s_DefaultFont != 0 ? dynamic_cast<Font*>(FindObjectByInstanceID(s_DefaultFont)) : nullptr)
    return fallback;
  Font* builtin = GetBuiltinFont();
  if (builtin == nullptr)
    ErrorString("Couldn't load default font or font material!");
  return builtin;
}

const GUIStyleState& GUIStyle::GetStyleState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const
{
  const GUIStyleState& h = on ? onHover : hover;
  const GUIStyleState& f = on ? onFocused : focused;
  const GUIStyleState& a = on ? onActive : active;
  const GUIStyleState& n = on ? onNormal : normal;
  const GUIStyleState* candidate = &n;
  if (isHover && Counts(h))
    candidate = &h;
  if (hasKeyboardFocus)
  {
    if (Counts(f))
      candidate = &f;
    else if (Counts(h))
      candidate = &h;
  }
  if (isActive && isHover && Counts(a))
    candidate = &a;
  if (!GetGUIState().enabled)
    candidate = &n;
  if (on && !Counts(*candidate))
    candidate = &onNormal;
  return Counts(*candidate) ? *candidate : normal;
}

Rectf GUIStyle::ContentRect(const Rectf& r) const
{
  return Rectf(r.x + padding.left, r.y + padding.top, r.width - padding.left - padding.right, r.height - padding.top - padding.bottom);
}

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
    }
  const Vector2f isz = ImageSize(*this, image);
  float iw = 0, ih = 0, W = 0, H = 0;
  if (isz.x > 0 && isz.y > 0)
  {
    float s = 1;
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
  static const float kFractions[9][2] = {{0, 0}, {0.5f, 0}, {1, 0}, {0, 0.5f}, {0.5f, 0.5f}, {1, 0.5f}, {0, 1}, {0.5f, 1}, {1, 1}};
  const int a = alignment >= 0 && alignment <= 8 ? alignment : 0;
  const float px = Nearest((c.width - W) * kFractions[a][0] + c.x + contentOffset.x);
  const float py = Nearest((c.height - H) * kFractions[a][1] + c.y + contentOffset.y);
  switch (imagePosition)
  {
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
  out.blockWidth = W;
  out.blockHeight = H;
  return out;
}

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
  if (length == 0 && image == nullptr && imagePosition != 2)
    size.y = GetLineHeight();
  return Vector2f(fixedWidth != 0 ? fixedWidth : size.x + float(padding.left + padding.right),
                  fixedHeight != 0 ? fixedHeight : size.y + float(padding.top + padding.bottom));
}

float GUIStyle::CalcHeight(const UInt16* text, int length, Texture* image, float width) const
{
  if (fixedHeight != 0)
    return fixedHeight;
  float th = 0;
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
    if (TextMeshGenerator2* g = TextMeshGenerator2::Get(text, length, GetFontOrDefault(), alignment, 0, kTabSize, own ? fontSize : 0, own ? fontStyle : 0))
      tw = g->GetBounds().width;
  }
  maxWidth = tw;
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

float GUIStyle::GetLineHeight() const
{
  Font* f = GetFontOrDefault();
  return f != nullptr ? f->GetLineHeightForSize(fontSize) : 0.0f;
}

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
  return g->GetCursorIndexAtPosition(ContentRect(r), point - contentOffset - clipOffset);
}

std::vector<Rectf> GUIStyle::SelectionRects(const Rectf& r, const UInt16* text, int length, Texture* image, int first, int last) const
{
  std::vector<Rectf> out;
  const float lh = GetLineHeight();
  const Rectf c = ContentRect(r);
  const Vector2f a = GetCursorPixelPosition(r, text, length, image, std::min(first, last)) - clipOffset;
  const Vector2f b = GetCursorPixelPosition(r, text, length, image, std::max(first, last)) - clipOffset;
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
