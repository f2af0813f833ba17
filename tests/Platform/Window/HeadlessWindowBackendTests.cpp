/*
 * Drives the windowless backend the way an event loop and a display switch would. Events posted by
 * a test are queued and come out through polling or waiting, first in, first out. Failures are
 * armed on the backend beforehand, and the tests then check that a failed wait or a refused
 * fullscreen switch leaves the earlier state intact.
 */
#include "Platform/Window/HeadlessWindowBackend.h"

#include <gtest/gtest.h>

TEST(HeadlessWindowBackend, HandsOutInjectedEventsInOrderWithTheirFields)
{
  HeadlessWindowBackend backend;
  WindowEvent key;
  key.type = WindowEventType::kKeyDown;
  key.virtualKey = 13;
  key.scanCode = 0x1C;
  key.extended = true;
  key.repeat = true;
  WindowEvent text;
  text.type = WindowEventType::kText;
  text.text = "\xE6\x97\xA5";
  backend.PostEvent(key);
  backend.PostEvent(text);

  WindowEvent out;
  ASSERT_TRUE(backend.PollEvent(out));
  EXPECT_EQ(WindowEventType::kKeyDown, out.type);
  EXPECT_EQ(13, out.virtualKey);
  EXPECT_EQ(0x1C, out.scanCode);
  EXPECT_TRUE(out.extended);
  EXPECT_TRUE(out.repeat);
  // The second event is already queued, so this wait has something to return at once; polling and
  // waiting draw from the same queue.
  ASSERT_TRUE(backend.WaitEvent(out, -1));
  EXPECT_EQ(WindowEventType::kText, out.type);
  EXPECT_EQ("\xE6\x97\xA5", out.text);
  EXPECT_FALSE(backend.PollEvent(out));
}

TEST(HeadlessWindowBackend, FailedWaitLeavesNoEventToHandle)
{
  HeadlessWindowBackend backend;
  WindowEvent close;
  close.type = WindowEventType::kClose;
  backend.PostEvent(close);
  // Only one wait is armed to fail, which lets the second wait below succeed and show that the
  // close event was not consumed.
  backend.FailNextWaits(1);

  WindowEvent out;
  out.type = WindowEventType::kKeyDown;   // stale content must not survive
  EXPECT_FALSE(backend.WaitEvent(out, -1));
  EXPECT_EQ(WindowEventType::kNone, out.type);
  // The queued event is still there for the next wait.
  ASSERT_TRUE(backend.WaitEvent(out, -1));
  EXPECT_EQ(WindowEventType::kClose, out.type);
}

TEST(HeadlessWindowBackend, FullscreenRefusedForFailingOrUntestableModesKeepsTheWindow)
{
  HeadlessWindowBackend backend;
  // Two separate ways to refuse a mode, each tied to one size, so 1024 by 768 further down still
  // goes through.
  backend.FailFullscreenSize(1280, 1024);
  backend.RefuseModeSize(800, 600);
  WindowCreateParams params;
  std::unique_ptr<PlatformWindow> window = backend.CreateWindow(params);
  ASSERT_NE(nullptr, window);
  EXPECT_FALSE(window->IsVisible());

  EXPECT_FALSE(window->EnterFullscreen({1280, 1024, 60, 32}));
  EXPECT_FALSE(window->EnterFullscreen({800, 600, 60, 32}));
  EXPECT_FALSE(window->IsFullscreen());
  int width = 0, height = 0;
  window->GetClientSize(width, height);
  // No size was set in the parameters, so 320 by 240 is the default, and neither refused mode has
  // replaced it.
  EXPECT_EQ(320, width);
  EXPECT_EQ(240, height);

  EXPECT_TRUE(window->EnterFullscreen({1024, 768, 75, 32}));
  EXPECT_TRUE(window->IsFullscreen());
  EXPECT_EQ(75, static_cast<HeadlessWindow*>(window.get())->GetFullscreenMode().refreshRate);
}
