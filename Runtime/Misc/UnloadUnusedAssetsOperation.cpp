#include "Runtime/Misc/UnloadUnusedAssetsOperation.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Misc/PreloadManager.h"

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
