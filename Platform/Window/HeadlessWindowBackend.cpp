/*
 * Keeps windows as plain records in memory and answers from what was stored or configured. Each
 * window enters itself in its backend's list when built and leaves it when destroyed, and it reads
 * and writes the backend's focus, frame margins and full-screen settings directly, so the backend
 * must outlive its windows. Events pass through one queue whose mutex guards nothing else; the
 * other state has no lock and belongs to one thread.
 */
#include "Platform/Window/HeadlessWindowBackend.h"

#include <algorithm>

HeadlessWindow::HeadlessWindow(HeadlessWindowBackend& backend, uint32_t id, const WindowCreateParams& params)
  : m_Backend(backend), m_Id(id), m_Title(params.title), m_Visible(!params.hidden), m_Popup(params.popup),
    m_Width(params.width), m_Height(params.height)
{
  // The list holds plain pointers for FindWindow and owns nothing, so the destructor has to take
  // this one out again.
  m_Backend.m_Windows.push_back(this);
}

HeadlessWindow::~HeadlessWindow()
{
  auto& windows = m_Backend.m_Windows;
  windows.erase(std::remove(windows.begin(), windows.end(), this), windows.end());
  // Ids start at 1, which leaves 0 free to mean that no window has the focus.
  if (m_Backend.m_FocusedWindow == m_Id)
    m_Backend.m_FocusedWindow = 0;
}

void HeadlessWindow::SetClientSize(int width, int height)
{
  m_Width = width;
  m_Height = height;
}

void HeadlessWindow::GetClientSize(int& width, int& height) const
{
  width = m_Width;
  height = m_Height;
}

void HeadlessWindow::SetPosition(int x, int y)
{
  m_X = x;
  m_Y = y;
}

void HeadlessWindow::GetPosition(int& x, int& y) const
{
  x = m_X;
  y = m_Y;
}

void HeadlessWindow::GetFrameSize(int clientWidth, int clientHeight, int& outerWidth, int& outerHeight) const
{
  if (m_Popup)
  {
    outerWidth = clientWidth;
    outerHeight = clientHeight;
    return;
  }
  // Margins are left, top, right, bottom: with the default 8, 31, 8, 8 a 320x240 client area gives
  // 336x279.
  const int* margins = m_Backend.m_FrameMargins;
  outerWidth = clientWidth + margins[0] + margins[2];
  outerHeight = clientHeight + margins[1] + margins[3];
}

bool HeadlessWindow::EnterFullscreen(const WindowDisplayMode& mode)
{
  // Counted before the checks, so refused attempts show up in the total too.
  ++m_Backend.m_FullscreenAttempts;
  // All checks come before the first change, so a refusal leaves size and mode as they were. Only
  // width and height are matched, not the refresh rate.
  if (m_Backend.m_FailAllFullscreen || m_Backend.m_FailingFullscreenSizes.count({mode.width, mode.height}) != 0 ||
      !m_Backend.TestDisplayMode(mode))
    return false;
  m_Fullscreen = true;
  m_FullscreenMode = mode;
  m_Width = mode.width;
  m_Height = mode.height;
  return true;
}

void HeadlessWindow::LeaveFullscreen()
{
  m_Fullscreen = false;
  m_FullscreenMode = WindowDisplayMode();
}

void HeadlessWindow::Raise()
{
  ++m_RaiseCount;
  m_Visible = true;
}

void HeadlessWindow::TakeFocus()
{
  m_Backend.m_FocusedWindow = m_Id;
}

bool HeadlessWindow::HasFocus() const
{
  return m_Backend.m_FocusedWindow == m_Id;
}

void HeadlessWindow::WarpCursor(int x, int y)
{
  ++m_WarpCount;
  m_CursorX = x;
  m_CursorY = y;
}

bool HeadlessWindow::GetCursorPosition(int& x, int& y) const
{
  x = m_CursorX;
  y = m_CursorY;
  return true;
}

void HeadlessWindow::SetTextInputRect(int x, int y, int width, int height)
{
  m_TextRect[0] = x;
  m_TextRect[1] = y;
  m_TextRect[2] = width;
  m_TextRect[3] = height;
}

HeadlessWindowBackend::HeadlessWindowBackend()
{
  m_Desktop.mode = WindowDisplayMode{1920, 1080, 60, 32};
  m_Desktop.virtualWidth = 1920;
  m_Desktop.virtualHeight = 1080;
  m_Modes = {{1920, 1080, 60, 32}};
}

HeadlessWindowBackend::~HeadlessWindowBackend() = default;

bool HeadlessWindowBackend::TestDisplayMode(const WindowDisplayMode& mode)
{
  return m_RefusedSizes.count({mode.width, mode.height}) == 0;
}

std::unique_ptr<PlatformWindow> HeadlessWindowBackend::CreateWindow(const WindowCreateParams& params)
{
  if (m_FailNextCreation)
  {
    // Cleared at once: one request fails one creation, and that failure uses up no id.
    m_FailNextCreation = false;
    m_LastError = "window creation failed (injected)";
    return nullptr;
  }
  return std::make_unique<HeadlessWindow>(*this, m_NextId++, params);
}

bool HeadlessWindowBackend::PollEvent(WindowEvent& event)
{
  std::lock_guard<std::mutex> lock(m_QueueMutex);
  if (m_Queue.empty())
    return false;
  event = std::move(m_Queue.front());
  m_Queue.pop_front();
  return true;
}

bool HeadlessWindowBackend::WaitEvent(WindowEvent& event, int timeoutMs)
{
  ++m_WaitCount;
  // A set-up failure comes before the queue and leaves it untouched: with two failures set and one
  // event queued, the third wait delivers it.
  if (m_FailingWaits > 0)
  {
    --m_FailingWaits;
    event = WindowEvent();
    return false;
  }
  // PollEvent locks m_QueueMutex itself; it is not recursive, so it must not be held here.
  if (PollEvent(event))
    return true;
  event = WindowEvent();
  return false;
}

void HeadlessWindowBackend::PostEvent(const WindowEvent& event)
{
  std::lock_guard<std::mutex> lock(m_QueueMutex);
  m_Queue.push_back(event);
}

void HeadlessWindowBackend::SetCursorVisible(bool visible)
{
  // Only real changes count: from visible, the calls false, false, true add 2.
  if (visible != m_CursorVisible)
    ++m_CursorVisibilityChanges;
  m_CursorVisible = visible;
}

void HeadlessWindowBackend::SetFrameMargins(int left, int top, int right, int bottom)
{
  m_FrameMargins[0] = left;
  m_FrameMargins[1] = top;
  m_FrameMargins[2] = right;
  m_FrameMargins[3] = bottom;
}

size_t HeadlessWindowBackend::GetQueuedEventCount() const
{
  std::lock_guard<std::mutex> lock(m_QueueMutex);
  return m_Queue.size();
}

HeadlessWindow* HeadlessWindowBackend::FindWindow(uint32_t id) const
{
  for (HeadlessWindow* window : m_Windows)
    if (window->GetId() == id)
      return window;
  return nullptr;
}
