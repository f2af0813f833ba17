/*
 * Runs the shared asset collection wholly in the main-thread part and marks the operation done
 * there, since Perform does nothing.
 */
#include "Runtime/Loading/UnloadUnusedAssetsOperation.h"
#include "Runtime/GameObjects/GarbageCollectSharedAssets.h"
#include "Runtime/Loading/PreloadManager.h"

void UnloadUnusedAssetsOperation::IntegrateMainThread()
{
  GarbageCollectSharedAssets(true);
  SetDone();
}

AsyncOperation* QueueUnloadUnusedAssetsOperation()
{
  UnloadUnusedAssetsOperation* operation = new UnloadUnusedAssetsOperation();
  GetPreloadManager()->AddOperation(operation);
  return operation;
}
