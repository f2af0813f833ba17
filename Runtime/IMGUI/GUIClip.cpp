/*
 * Keeps a stack of nested GUI areas and turns the event's absolute mouse position into the
 * coordinates of the innermost one. Begin opens a root area, Push and Pop must balance inside it,
 * and End closes it. Begin, Push, Pop and SetMatrix finish in Apply, which rewrites the event and,
 * for a repaint, also loads the viewport, projection and clip parameter. Separately, hint lists
 * hand out control ids drawn from one shared counter.
 */
#include "Runtime/IMGUI/GUIClip.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include "Runtime/GfxDevice/BuiltinShaderParams.h"
#include "Runtime/GfxDevice/DeviceUtil.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Graphics/ScreenManager.h"
#include "Runtime/Utilities/LogAssert.h"

namespace
{
  std::unique_ptr<GUIClipState> s_ClipState;
  Rectf s_GUIClipRect;

  int ScreenHeight()
  {
    ScreenManager* screen = GetScreenManagerPtr();
    return screen != nullptr ? screen->GetHeight() : 0;
  }

  // Treats the point as lying at z = 0 and drops the z of the result, so a matrix with perspective
  // still yields a 2D position.
  Vector2f TransformPoint(const Matrix4x4f& m, Vector2f p)
  {
    Vector3f out;
    m.PerspectiveTransformPoint(Vector3f(p.x, p.y, 0), out);
    return Vector2f(out.x, out.y);
  }
}

void GUIClipState::Begin(InputEvent& event, int type)
{
  m_AbsoluteMousePosition = event.mousePosition;
  // The event carries just a position and a delta, so the previous position is rebuilt here,
  // before Apply overwrites both with local values.
  m_AbsoluteLastMousePosition = event.mousePosition - event.delta;
  m_Stack.clear();
  m_Matrix = Identity();
  m_InverseMatrix = Identity();
  GUIClipEntry root;
  root.absoluteRect = Rectf(-10000, -10000, 40000, 40000);
  // The 10000 cancels the rect's -10000 origin: with no GUI scroll, a mouse at 50 clips to 50 -
  // 10000 + 10000 = 50, so root coordinates equal absolute ones.
  root.scrollOffset = m_AbsoluteGUIScroll + Vector2f(10000, 10000);
  root.globalScrollOffset = m_AbsoluteGUIScroll;
  root.renderOffset = Vector2f(0, 0);
  m_Stack.push_back(root);
  Apply(event, type);
}

void GUIClipState::Push(InputEvent& event, int type, const Rectf& r, Vector2f scroll, Vector2f renderOffset, bool resetOffset)
{
  if (m_Stack.empty())
  {
    ErrorString("GUIClip pushing empty stack not allowed.");
    return;
  }
  // This reference points into m_Stack, and push_back may reallocate it. The new entry must
  // therefore be complete before it is pushed.
  const GUIClipEntry& parent = m_Stack.back();
  const Rectf& p = parent.absoluteRect;
  float left = p.x + r.x + parent.scrollOffset.x;
  float top = p.y + r.y + parent.scrollOffset.y;
  float right = left + r.width;
  float bottom = top + r.height;
  // Cutting the rect at the parent moves the scroll so the content stays in place.
  if (left < p.x)
  {
    // With the parent at 100 and left at 80, scroll.x drops by 20 and left becomes 100. Local 0
    // still lands on 100 - 20 = 80.
    scroll.x += left - p.x;
    left = p.x;
  }
  if (top < p.y)
  {
    scroll.y += top - p.y;
    top = p.y;
  }
  right = std::min(right, p.x + p.width);
  bottom = std::min(bottom, p.y + p.height);
  // An area wholly outside its parent collapses to zero size instead of going negative: left 120
  // against a parent ending at 100 gives width 0. The negated test also catches NaN.
  if (!(left < right))
    right = left;
  if (!(top < bottom))
    bottom = top;
  GUIClipEntry entry;
  entry.absoluteRect = Rectf(left, top, right - left, bottom - top);
  entry.scrollOffset = scroll;
  entry.globalScrollOffset = scroll + parent.globalScrollOffset;
  // A reset makes this area's own content origin the base for rendering; otherwise it keeps
  // drawing relative to the base its parent used.
  entry.renderOffset = resetOffset ? scroll + Vector2f(left, top) + renderOffset : parent.renderOffset;
  m_Stack.push_back(entry);
  Apply(event, type);
}

// Refuses to remove the root entry, which is left for End, so an unmatched Pop reports an error
// and the enclosing areas stay usable.
void GUIClipState::Pop(InputEvent& event, int type)
{
  if (m_Stack.size() <= 1)
  {
    ErrorString("Invalid GUIClip stack popping");
    return;
  }
  m_Stack.pop_back();
  Apply(event, type);
}

void GUIClipState::Reapply(InputEvent& event, int type)
{
  if (!m_Stack.empty())
    Apply(event, type);
}

void GUIClipState::SetMatrix(InputEvent& event, int type, const Matrix4x4f& matrix)
{
  Matrix4x4f inverse;
  // Inverting into a local first means a singular matrix leaves the old matrix and its inverse in
  // place as a matching pair.
  if (!InvertGeneralMatrix(matrix, inverse))
  {
    ErrorString("Ignoring invalid matrix assinged to GUI.matrix - the matrix needs to be invertible. Did you scale by 0 on Z-axis?");
    return;
  }
  m_Matrix = matrix;
  m_InverseMatrix = inverse;
  if (!m_Stack.empty())
    Apply(event, type);
}

void GUIClipState::End(int type)
{
  // Exactly the root should remain here. Ignored and used events are exempt from the balance
  // error.
  if (m_Stack.size() != 1 && type != InputEvent::kIgnore && type != InputEvent::kUsed)
  {
    const char* which = m_Stack.empty() ? "popping more GUIClips than you are pushing" : "pushing more GUIClips than you are popping";
    ErrorString(std::string("GUI Error: You are ") + which + ". Make sure they are balanced (type:" + std::to_string(type) + ")");
  }
  if (!m_Stack.empty())
    m_Stack.pop_back();
}

void GUIClipState::Apply(InputEvent& event, int type)
{
  if (m_Stack.empty())
    return;
  const GUIClipEntry& e = m_Stack.back();
  const Rectf& a = e.absoluteRect;
  // Starts from the stored absolute position, not the event's current one, so repeated calls don't
  // pile up offsets.
  event.mousePosition = ClipPoint(m_AbsoluteMousePosition);
  const Vector2f p = TransformPoint(m_InverseMatrix, m_AbsoluteMousePosition);
  // The test is half-open: areas spanning 0 to 100 and 100 to 200 never both claim a mouse at 100.
  m_Enabled = a.x <= p.x && p.x < a.x + a.width && a.y <= p.y && p.y < a.y + a.height;
  // A wheel event's delta is the wheel amount, not a movement.
  if (type != InputEvent::kScrollWheel)
    event.delta = event.mousePosition - ClipPoint(m_AbsoluteLastMousePosition);
  // Expressed in local coordinates: a scroll of -20 makes the visible part begin at 20.
  m_VisibleRect = Rectf(-e.scrollOffset.x, -e.scrollOffset.y, a.width, a.height);
  if (type != InputEvent::kRepaint)
    return;

  ScreenManager* screen = GetScreenManagerPtr();
  const float screenWidth = screen != nullptr ? float(screen->GetWidth()) : 0.0f;
  const float screenHeight = screen != nullptr ? float(screen->GetHeight()) : 0.0f;
  const float w = std::max(a.width, 0.0f), h = std::max(a.height, 0.0f);
  const float iw = std::trunc(w + 0.5f), ih = std::trunc(h + 0.5f);
  // Rounds to whole pixels with floor because the difference can be negative: -2.3 becomes
  // floor(-1.8) = -2, where truncation would give -1.
  const float px = std::floor(a.x - e.renderOffset.x + 0.5f), py = std::floor(a.y - e.renderOffset.y + 0.5f);
  // A missing or zero-sized screen gives a scale of 0 instead of a division by zero.
  const float sx = screenWidth > 0 ? iw / screenWidth : 0.0f, sy = screenHeight > 0 ? ih / screenHeight : 0.0f;
  const Vector2f at = TransformPoint(m_Matrix, Vector2f(px, py));
  Matrix4x4f t;
  t.ResetToIdentity();
  t(0, 0) = sx;
  t(1, 1) = sy;
  t(0, 3) = sx * at.x;
  t(1, 3) = sy * at.y;
  SetDeviceViewport(Rectf(0, 0, screenWidth, screenHeight), &ScreenHeight);
  SetGUIClipRect(m_VisibleRect);
  const Vector2f b = TransformPoint(m_Matrix, Vector2f(-e.scrollOffset.x, -e.scrollOffset.y));
  Matrix4x4f g = t;
  g.MultiplyInPlace(m_Matrix);
  const float left = sx * b.x, top = sy * b.y;
  const float roundedHeight = std::floor(a.height + 0.5f), roundedWidth = std::floor(a.width + 0.5f);
  // The rect starts at its far vertical edge and has a negative height, so it covers the same span
  // with the vertical direction reversed.
  Matrix4x4f projection = MakePixelOrthoMatrix(Rectf(left, top + roundedHeight, roundedWidth, -roundedHeight));
  projection.MultiplyInPlace(g);
  ApplyHalfTexelOffset(true, projection);
  if (GfxDevice* device = GetGfxDevicePointer())
  {
    device->SetProjectionMatrix(projection, false);
    device->SetViewMatrix(Identity());
    // Whatever the last renderer left must not move the GUI (nor its clip coordinates).
    device->SetWorldMatrix(Identity());
  }
}

Vector2f GUIClipState::UnclipPoint(Vector2f q) const
{
  if (m_Stack.empty())
    return Vector2f(0, 0);
  const GUIClipEntry& e = m_Stack.back();
  return TransformPoint(m_Matrix, q) + e.scrollOffset + Vector2f(e.absoluteRect.x, e.absoluteRect.y);
}

// Undoes the GUI matrix first, then the area's offsets. With an identity matrix, area x 100 and
// scroll -20, a point at 130 becomes 130 + 20 - 100 = 50.
Vector2f GUIClipState::ClipPoint(Vector2f q) const
{
  if (m_Stack.empty())
    return Vector2f(0, 0);
  const GUIClipEntry& e = m_Stack.back();
  return TransformPoint(m_InverseMatrix, q) - e.scrollOffset - Vector2f(e.absoluteRect.x, e.absoluteRect.y);
}

// Adds the area's offsets only; unlike UnclipPoint it does not apply the GUI matrix.
Rectf GUIClipState::UnclipRect(const Rectf& r) const
{
  if (m_Stack.empty())
    return Rectf();
  const GUIClipEntry& e = m_Stack.back();
  return Rectf(r.x + e.scrollOffset.x + e.absoluteRect.x, r.y + e.scrollOffset.y + e.absoluteRect.y, r.width, r.height);
}

Rectf GUIClipState::ClipRect(const Rectf& r) const
{
  if (m_Stack.empty())
    return Rectf();
  const GUIClipEntry& e = m_Stack.back();
  return Rectf(r.x - e.globalScrollOffset.x - e.absoluteRect.x, r.y - e.globalScrollOffset.y - e.absoluteRect.y, r.width, r.height);
}

void InitGUIClipState()
{
  s_ClipState = std::make_unique<GUIClipState>();
}

void CleanupGUIClipState()
{
  s_ClipState.reset();
}

GUIClipState* GetGUIClipStatePtr()
{
  return s_ClipState.get();
}

// Maps the rect's edges to 0.0625 and 0.9375. For x 100 and width 200 the scale is 0.004375 and
// the offset -0.375, so 100 gives 0.0625 and 300 gives 0.9375.
Matrix4x4f MakeGUIClipTextureMatrix(const Rectf& r)
{
  Matrix4x4f m;
  m.ResetToIdentity();
  const float infinity = std::numeric_limits<float>::infinity();
  m(0, 0) = r.width > 0 ? 0.875f / r.width : infinity;
  m(1, 1) = r.height > 0 ? 0.875f / r.height : infinity;
  m(2, 2) = 0;
  m(0, 3) = 0.0625f - m(0, 0) * r.x;
  m(1, 3) = 0.0625f - m(1, 1) * r.y;
  m(2, 3) = 1;
  return m;
}

void SetGUIClipRect(const Rectf& rect)
{
  // Stored before the early return, so GetGUIClipRect reports the latest rect even when the shader
  // parameter can't be found.
  s_GUIClipRect = rect;
  // Kept across calls: the lookup by name is repeated only while the index is still negative.
  static int index = -1;
  if (index < 0 && !FindBuiltinMatrixParam("_GUIClipTextureMatrix", &index))
    return;
  if (GfxDevice* device = GetGfxDevicePointer())
    device->GetBuiltinParamValues().SetMatrixParam(index, MakeGUIClipTextureMatrix(rect));
}

const Rectf& GetGUIClipRect()
{
  return s_GUIClipRect;
}

// Searches forward from the current position and moves past the match. With hints A, B, C
// recorded, asking for A and then C skips B, which can't match again until ResetIdx or
// SkipToControlID moves the position back.
int IDList::CalculateNextFromHintList(int hint)
{
  for (size_t i = static_cast<size_t>(std::max(m_Index, 0)); i < m_Pairs.size(); ++i)
  {
    if (m_Pairs[i].hint != hint)
      continue;
    m_Index = static_cast<int>(i) + 1;
    if (m_Pairs[i].id != 0)
      return m_Pairs[i].id;
    break;
  }
  // With no usable match, a new pair goes at the end and the position follows it, so further
  // requests in this pass also get new ids.
  const int id = GetGUIState().nextControlID++;
  m_Pairs.push_back(Pair{hint, id});
  m_Index = static_cast<int>(m_Pairs.size());
  return id;
}

void IDList::SkipToControlID(int id)
{
  for (size_t i = static_cast<size_t>(std::max(m_Index, 0)); i < m_Pairs.size(); ++i)
    if (m_Pairs[i].id == id)
    {
      // Stops on the entry, not after it, so the next request with its hint returns this same id.
      // An id not found ahead leaves the position unchanged.
      m_Index = static_cast<int>(i);
      return;
    }
}

GUIState& GetGUIState()
{
  // Built on the first call and shared by every caller, so control ids keep counting up across all
  // lists.
  static GUIState state;
  return state;
}
