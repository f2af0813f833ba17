/*
 * Screen changes are recorded as plain values and carried out later: RequestResolution stores
 * them, and UpdateScreenManager turns them into calls of the virtual SetResolution, which a
 * platform subclass implements. The rest keeps cursor and activity state in step, picks the
 * nearest listed resolution and owns the one process-wide screen. GetScreenManager may be called
 * only between InitScreenManager and ReleaseScreenManager.
 */
#include "Runtime/Graphics/ScreenManager.h"
#include <cstdlib>
#include "Runtime/Utilities/ServiceSlot.h"

void ScreenManager::UpdateScreenManager()
{
  if (m_RequestedWidth != -1 && m_RequestedHeight != -1)
  {
    int width = m_RequestedWidth;
    int height = m_RequestedHeight;
    // Cleared before the call, so a request made from inside SetResolution stays for the next
    // update.
    m_RequestedWidth = -1;
    m_RequestedHeight = -1;
    SetResolution(width, height, m_RequestedResolutionFullScreen, m_RequestedRefreshRate);
  }
  // Runs second, so when both requests are pending the full-screen one overrides the flag given
  // with the resolution.
  if (m_RequestedFullScreen != -1)
  {
    bool fullScreen = m_RequestedFullScreen != 0;
    m_RequestedFullScreen = -1;
    SetFullScreen(fullScreen);
  }
}

void ScreenManager::SetCursorInsideWindow(bool inside)
{
  m_CursorInsideWindow = inside;
  // Lets the window show or hide the system cursor for where it now is.
  SetShowCursor(GetShowCursor());
}

void ScreenManager::RequestResolution(int width, int height, bool fullScreen, int refreshRate)
{
  m_RequestedWidth = width;
  m_RequestedHeight = height;
  m_RequestedResolutionFullScreen = fullScreen;
  m_RequestedRefreshRate = refreshRate;
}

void ScreenManager::SetFullScreen(bool fullScreen)
{
  if (fullScreen != IsFullScreen())
    SetResolution(GetWidth(), GetHeight(), fullScreen, 0);
}

void ScreenManager::SetActive(bool active)
{
  m_IsActive = active;
  if (!active)
    SetLockCursor(false);
}

void ScreenManager::SetStateFlags(int mask, bool on)
{
  if (on)
    m_AutorotationFlags |= mask;
  else
    m_AutorotationFlags &= ~mask;
}

int ScreenManager::FindClosestResolution(const std::vector<Resolution>& list, int width, int height)
{
  int best = -1;
  long long bestDistance = 0;
  for (size_t i = 0; i < list.size(); ++i)
  {
    // Widened before subtracting, so extreme sizes cannot overflow. For 1300x700, 1280x720 scores
    // 20 + 20 = 40 and beats 1366x768 at 66 + 68 = 134.
    long long distance = std::llabs((long long)width - list[i].width) + std::llabs((long long)height - list[i].height);
    if (best == -1 || distance < bestDistance)
    {
      best = int(i);
      bestDistance = distance;
    }
  }
  return best;
}

namespace
{
  constinit ServiceSlot<void(int, int)> g_ScreenSizeListener;
}

void SetScreenSizeListener(void (*listener)(int width, int height))
{
  g_ScreenSizeListener.Install(listener);
}

void NotifyScreenSizeChanged(int width, int height)
{
  if (void (*listener)(int, int) = g_ScreenSizeListener.Get())
    listener(width, height);
}

ScreenManager* g_ScreenManager = nullptr;

void InitScreenManager(ScreenManager* screen)
{
  delete g_ScreenManager;
  g_ScreenManager = screen != nullptr ? screen : new ScreenManager();
}

void ReleaseScreenManager()
{
  delete g_ScreenManager;
  g_ScreenManager = nullptr;
}

ScreenManager& GetScreenManager()
{
  return *g_ScreenManager;
}
