#pragma once
// Resources.UnloadUnusedAssets as a queued operation: nothing happens on the
// loading thread; the collection runs on the main thread at the hand-over, so it
// never overlaps object loading.

#include "Runtime/Loading/PreloadOperation.h"

class UnloadUnusedAssetsOperation : public PreloadOperation
{
public:
  void Perform() override {}
  void IntegrateMainThread() override;
};

// Queues a new operation; the caller owns the returned reference.
AsyncOperation* QueueUnloadUnusedAssetsOperation();
