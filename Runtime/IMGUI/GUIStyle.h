#pragma once
// How a GUI control is measured and where its content goes: states with background
// fallbacks, padding, text through the cached GUI layouts, an optional image beside,
// above or instead of the text. What is measured is what is laid out for drawing.
#include <vector>
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Rect.h"
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/SerializationTypes.h"

class Font;
class Material;
class Texture;
class TextMeshGenerator2;

struct GUIStyleState
{
  int background = 0;   // instance ID of a Texture2D; 0 none
  ColorRGBAf textColor = ColorRGBAf(0, 0, 0, 1);
};

struct RectOffset
{
  int left = 0, right = 0, top = 0, bottom = 0;
};

struct GUIContentPlaces
{
  Rectf image;   // width 0: no image drawn
  Rectf text;    // width 0: no text drawn
  float blockWidth = 0, blockHeight = 0;
  TextMeshGenerator2* generator = nullptr;   // the text's layout, when there is text to place
};

class GUIStyle
{
public:
  GUIStyleState normal, hover, active, focused;
  GUIStyleState onNormal, onHover, onActive, onFocused;
  RectOffset border, margin, padding, overflow;
  int font = 0;
  int alignment = 0;
  bool wordWrap = false;
  int textClipping = 0;
  int imagePosition = 0;   // 0 left of the text, 1 above, 2 image only, 3 text only
  Vector2f contentOffset = Vector2f(0, 0);
  Vector2f clipOffset = Vector2f(0, 0);
  float fixedWidth = 0, fixedHeight = 0;
  int fontSize = 0, fontStyle = 0;

  Font* GetFontOrDefault() const;
  const GUIStyleState& GetStyleState(bool isHover, bool isActive, bool on, bool hasKeyboardFocus) const;
  Rectf ContentRect(const Rectf& r) const;
  TextMeshGenerator2* GetGenerator(const Rectf& r, const UInt16* text, int length, Texture* image) const;
  // Where image and text go inside the (already rounded) rect r.
  GUIContentPlaces PlaceContent(const Rectf& r, const UInt16* text, int length, Texture* image) const;

  Vector2f CalcSize(const UInt16* text, int length, Texture* image) const;
  float CalcHeight(const UInt16* text, int length, Texture* image, float width) const;
  void CalcMinMaxWidth(const UInt16* text, int length, Texture* image, float& minWidth, float& maxWidth) const;
  float GetLineHeight() const;
  Vector2f GetCursorPixelPosition(const Rectf& r, const UInt16* text, int length, Texture* image, int index) const;
  int GetCursorStringIndex(const Rectf& r, const UInt16* text, int length, Texture* image, Vector2f point) const;
  // The rectangles of a selection from first to last (cursor positions), one per line
  // part: the rest of the first line, the full middle lines as one block, the start
  // of the last line.
  std::vector<Rectf> SelectionRects(const Rectf& r, const UInt16* text, int length, Texture* image, int first, int last) const;

  // Drawing, during repaints inside the GUI clip set-up: the background of the state
  // the flags pick, then the content (text, then image).
  void Draw(const Rectf& rect, const UInt16* text, int length, Texture* image, bool isHover, bool isActive, bool on,
            bool hasKeyboardFocus) const;
  // A text field: the background, with keyboard focus the composition underline, the
  // cursor or the selection from first to last, then the text over them.
  void DrawWithTextSelection(const Rectf& rect, const UInt16* text, int length, Texture* image, bool isHover, bool isActive,
                             bool on, bool hasKeyboardFocus, bool drawSelectionAsComposition, int first, int last,
                             const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
  void DrawCursor(const Rectf& rect, const UInt16* text, int length, Texture* image, int index, const ColorRGBAf& cursorColor) const;
  void DrawBackground(const Rectf& r, const GUIStyleState& state) const;
  void DrawContent(const Rectf& r, const UInt16* text, int length, Texture* image, const GUIStyleState& state) const;
  void RenderText(const Rectf& place, TextMeshGenerator2& generator, const ColorRGBAf& color) const;
  void DrawCursorAndSelection(const Rectf& r, const UInt16* text, int length, Texture* image, int first, int last,
                              const ColorRGBAf& cursorColor, const ColorRGBAf& selectionColor) const;
  void DrawComposition(const Rectf& r, const UInt16* text, int length, Texture* image, int first, int last,
                       const GUIStyleState& state) const;

  static Material* GetBlitMaterial();
  static Material* GetBlendMaterial();
  static Material* GetTextMaterial();
  static void SetDefaultFont(Font* font);

private:
  bool OwnFontResolves() const;
  // The content rect cut at the current clip rect, moved by the offsets, made current;
  // false (and nothing changed) without text clipping.
  bool PushContentClip(const Rectf& r, Rectf& saved) const;
};
