#pragma once
// Allocated view ids come in batches of consecutive numbers; the server alone
// decides who owns which batch. On the server this records every batch's owner;
// on every peer it holds the free numbers for local use and says how many more
// batches to obtain to keep a minimum in stock. Numbers stay below 2^29, the most
// the wire form carries; number 0 (batch 0 is the server's) is never handed out.

#include <cstdint>
#include <utility>
#include <vector>
#include "Runtime/Network/NetworkViewID.h"

class ViewIDBatchAllocator
{
public:
  ViewIDBatchAllocator() { Clear(50, 100, 0, -1); }

  // A batch size below 1 is taken as 1, a minimum below 0 as 0.
  void Clear(int batchSize, int minimumAvailable, int serverPlayer, int clientPlayer);
  int BatchesNeeded() const;
  // Server side: the next batch number for owner, or -1 when the batch would pass 2^29.
  int AllocateBatch(int owner);
  // Client side: a batch from the server for own use; false (nothing fed) when it passes 2^29.
  bool FeedAvailableBatch(int batch);
  // Server side: batch 0 starts at 1.
  bool FeedAvailableBatchOnServer(int batch);
  NetworkViewID AllocateViewID();
  int FindOwner(const NetworkViewID& id) const;

  int GetBatchSize() const { return m_BatchSize; }
  int GetMinimumAvailable() const { return m_MinimumAvailable; }
  void SetMinimumAvailable(int minimum) { m_MinimumAvailable = minimum < 0 ? 0 : minimum; }
  int& RequestedBatches() { return m_RequestedBatches; }
  const std::vector<int>& GetOwnBatches() const { return m_OwnBatches; }

  static constexpr std::int64_t kIDLimit = std::int64_t(1) << 29;

private:
  bool BatchFits(int batch) const;

  std::vector<int> m_BatchOwners;
  std::vector<int> m_OwnBatches;
  std::vector<std::pair<std::int32_t, std::int32_t>> m_Available;   // next number, remaining count
  int m_BatchSize = 50;
  int m_MinimumAvailable = 100;
  int m_RequestedBatches = 0;
  int m_ClientPlayer = -1;
  int m_ServerPlayer = 0;
};
