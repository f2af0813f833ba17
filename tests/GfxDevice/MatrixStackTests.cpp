/*
 * Checks the limits of a single matrix stack and the push and pop of the device's own matrices. A
 * stack starts with an identity at the bottom that cannot be popped, and both limits log and
 * return false while leaving the contents as they were. The device tests install a current device
 * first, because PushDeviceMatrices and PopDeviceMatrices take no device argument.
 */
#include <gtest/gtest.h>
#include "GfxDevice/GfxDeviceTestSupport.h"
#include "Runtime/GfxDevice/MatrixStack.h"

TEST(MatrixStack, FifteenPushesFillItAndFurtherPushesLog)
{
  MatrixStack stack;
  GfxLogCapture log;
  Matrix4x4f m[17];
  for (int i = 0; i < 17; ++i)
    m[i].MakeTranslation(Vector3f(float(i + 1), 0, 0));
  for (int i = 0; i < 15; ++i)
    EXPECT_TRUE(stack.Push(m[i])) << i;
  // 15 pushes on top of the bottom matrix make 16.
  EXPECT_EQ(stack.GetDepth(), 16);
  EXPECT_EQ(log.Count("Matrix stack full depth reached"), 0u);
  EXPECT_FALSE(stack.Push(m[15]));
  EXPECT_FALSE(stack.Push(m[16]));
  EXPECT_EQ(stack.GetDepth(), 16);
  EXPECT_EQ(stack.GetTop().Get(0, 3), 15.0f) << "the 15th matrix pushed stays on top";
  EXPECT_EQ(log.Count("Matrix stack full depth reached"), 2u) << "the 16th and 17th pushes log";
}

TEST(MatrixStack, PopAtTheBottomLogsAndKeepsIt)
{
  MatrixStack stack;
  GfxLogCapture log;
  EXPECT_FALSE(stack.Pop());
  EXPECT_EQ(log.Count("Matrix stack empty"), 1u);
  EXPECT_TRUE(stack.GetTop().IsIdentity());
  EXPECT_EQ(stack.GetDepth(), 1);
}

TEST(MatrixStack, DevicePushThenPopRestoresViewWorldAndProjection)
{
  ScopedCurrentDevice<> scope;
  NullGfxDevice& device = scope.device();
  Matrix4x4f view, world, projection;
  view.MakeTranslation(Vector3f(0, 0, -3));
  world.MakeScale(Vector3f(2, 3, 4));
  projection.MakePerspective(60, 1, 1, 10);
  device.SetViewMatrix(view);
  // Has to follow SetViewMatrix, which resets the world matrix to identity.
  device.SetWorldMatrix(world);
  device.SetProjectionMatrix(projection, false);

  PushDeviceMatrices();
  // Setting the view also wipes the world matrix, so the pop has all three to restore.
  device.SetViewMatrix(Matrix4x4f::Identity());
  device.SetProjectionMatrix(Matrix4x4f::Identity(), false);
  PopDeviceMatrices();
  EXPECT_TRUE(MatricesNearlyEqual(device.GetViewMatrix(), view, 1e-6f));
  EXPECT_TRUE(MatricesNearlyEqual(device.GetWorldMatrix(), world, 1e-6f)) << "the world is set after the view";
  EXPECT_TRUE(MatricesNearlyEqual(device.GetProjectionMatrix(), projection, 1e-6f));
  EXPECT_EQ(GetDeviceViewMatrixStack().GetDepth(), 1);
}

TEST(MatrixStack, DevicePopWithNothingPushedLeavesTheDevice)
{
  ScopedCurrentDevice<> scope;
  Matrix4x4f view;
  view.MakeTranslation(Vector3f(0, 0, -3));
  scope.device().SetViewMatrix(view);
  GfxLogCapture log;
  PopDeviceMatrices();
  // View, world and projection each have a stack, and each logs once.
  EXPECT_EQ(log.Count("Matrix stack empty"), 3u);
  EXPECT_TRUE(MatricesNearlyEqual(scope.device().GetViewMatrix(), view, 1e-6f));
}
