#pragma once
// The nested areas (groups, scroll views, windows) of one OnGUI pass: each keeps its
// absolute clip rectangle and the offsets from its local coordinates to the screen.
// Applying an area rewrites the event's mouse position and delta into local
// coordinates and, during a repaint, loads the device's viewport, pixel projection
// and GUI clip texture matrix. Beside it, the GUI state record and the control-id
// lists. Main thread only.
#include <cstdint>
#include <vector>
#include "Runtime/IMGUI/InputEvent.h"
#include "Runtime/Math/Color.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Rect.h"

struct GUIClipEntry
{
  Rectf absoluteRect;
  Vector2f scrollOffset;
  Vector2f globalScrollOffset;
  Vector2f renderOffset;
};

class GUIClipState
{
public:
  void Begin(InputEvent& event, int type);
  void Push(InputEvent& event, int type, const Rectf& screenRect, Vector2f scrollOffset, Vector2f renderOffset, bool resetOffset);
  void Pop(InputEvent& event, int type);
  void Reapply(InputEvent& event, int type);
  void SetMatrix(InputEvent& event, int type, const Matrix4x4f& matrix);
  void End(int type);
  void EndThroughException() { m_Stack.clear(); }

  const Matrix4x4f& GetMatrix() const { return m_Matrix; }
  const Rectf& GetVisibleRect() const { return m_VisibleRect; }
  // The innermost absolute rect; an empty rect while no area is open.
  Rectf GetTopRect() const { return m_Stack.empty() ? Rectf() : m_Stack.back().absoluteRect; }
  bool GetEnabled() const { return m_Enabled; }
  void SetEnabled(bool enabled) { m_Enabled = enabled; }
  void SetAbsoluteGUIScroll(Vector2f scroll) { m_AbsoluteGUIScroll = scroll; }
  Vector2f GetAbsoluteMousePosition() const { return m_AbsoluteMousePosition; }
  void SetAbsoluteMousePosition(Vector2f position) { m_AbsoluteMousePosition = position; }

  Vector2f ClipPoint(Vector2f point) const;
  Vector2f UnclipPoint(Vector2f point) const;
  Rectf ClipRect(const Rectf& rect) const;
  Rectf UnclipRect(const Rectf& rect) const;

  const std::vector<GUIClipEntry>& GetStack() const { return m_Stack; }

private:
  static Matrix4x4f Identity()
  {
    Matrix4x4f m;
    m.ResetToIdentity();
    return m;
  }
  void Apply(InputEvent& event, int type);

  std::vector<GUIClipEntry> m_Stack;
  Matrix4x4f m_Matrix = Identity();
  Matrix4x4f m_InverseMatrix = Identity();
  Vector2f m_AbsoluteMousePosition = Vector2f(0, 0);
  Vector2f m_AbsoluteLastMousePosition = Vector2f(0, 0);
  Vector2f m_AbsoluteGUIScroll = Vector2f(0, 0);
  Rectf m_VisibleRect;
  bool m_Enabled = false;
};

void InitGUIClipState();
void CleanupGUIClipState();
// Null outside InitGUIClipState..CleanupGUIClipState.
GUIClipState* GetGUIClipStatePtr();

// Loads "_GUIClipTextureMatrix" so that the rect maps onto the opaque inside (1/16 to
// 15/16) of the 16x16 clip texture; an empty rect maps nothing inside.
void SetGUIClipRect(const Rectf& rect);
const Rectf& GetGUIClipRect();
Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& rect);

// Control ids handed out from hints, stable from pass to pass while the hints come in
// the same order.
class IDList
{
public:
  int CalculateNextFromHintList(int hint);
  void SkipToControlID(int id);
  void ResetIdx() { m_Index = 0; }
  int GetIndex() const { return m_Index; }

private:
  struct Pair
  {
    int hint;
    int id;
  };
  int m_Index = 0;
  std::vector<Pair> m_Pairs;
};

struct GUIState
{
  int nextControlID = 1;
  IDList inGameWindows;
  std::uint32_t windowsListHandle = 0;
  bool enabled = true;
  ColorRGBAf color = ColorRGBAf(1, 1, 1, 1);
  ColorRGBAf backgroundColor = ColorRGBAf(1, 1, 1, 1);
  ColorRGBAf contentColor = ColorRGBAf(1, 1, 1, 1);
};
GUIState& GetGUIState();
