/*
 * Hands out view ids from ranges of free numbers and tells which player an id belongs to. The
 * server numbers batches through AllocateBatch and feeds its own through
 * FeedAvailableBatchOnServer, while a client feeds the batches it was given through
 * FeedAvailableBatch. Only the client feed records own batches, and FindOwner relies on that to
 * tell the two sides apart. The caller keeps the count of requested batches up to date through
 * RequestedBatches.
 */
#include "Runtime/Network/ViewIDBatchAllocator.h"

void ViewIDBatchAllocator::Clear(int batchSize, int minimumAvailable, int serverPlayer, int clientPlayer)
{
  m_BatchSize = batchSize < 1 ? 1 : batchSize;
  m_MinimumAvailable = minimumAvailable < 0 ? 0 : minimumAvailable;
  m_ServerPlayer = serverPlayer;
  m_ClientPlayer = clientPlayer;
  m_BatchOwners.clear();
  m_OwnBatches.clear();
  m_Available.clear();
  m_RequestedBatches = 0;
}

int ViewIDBatchAllocator::BatchesNeeded() const
{
  // Batches already requested count as stock, so a repeated call does not ask for them again.
  std::int64_t available = std::int64_t(m_BatchSize) * m_RequestedBatches;
  for (const auto& range : m_Available)
    available += range.second;
  if (available >= m_MinimumAvailable)
    return 0;
  // Division rounded up: with batches of 50, a minimum of 100 and 30 available, (100 - 30 - 1) /
  // 50 + 1 gives 2.
  return int((m_MinimumAvailable - available - 1) / m_BatchSize + 1);
}

bool ViewIDBatchAllocator::BatchFits(int batch) const
{
  // The whole batch must fit, and the 64-bit product cannot overflow. With a size of 50 the last
  // batch is 10737417.
  return batch >= 0 && (std::int64_t(batch) + 1) * m_BatchSize <= kIDLimit;
}

int ViewIDBatchAllocator::AllocateBatch(int owner)
{
  // The batch number is its index in the owner list, so numbers are not reused until Clear.
  const int batch = int(m_BatchOwners.size());
  if (!BatchFits(batch))
    return -1;
  m_BatchOwners.push_back(owner);
  return batch;
}

bool ViewIDBatchAllocator::FeedAvailableBatch(int batch)
{
  if (!BatchFits(batch))
    return false;
  m_OwnBatches.push_back(batch);
  m_Available.emplace_back(batch * m_BatchSize, m_BatchSize);
  return true;
}

bool ViewIDBatchAllocator::FeedAvailableBatchOnServer(int batch)
{
  if (!BatchFits(batch))
    return false;
  if (batch == 0)
  {
    // With a batch size of 1, batch 0 holds nothing but number 0, so no range is added.
    if (m_BatchSize > 1)
      m_Available.emplace_back(1, m_BatchSize - 1);
  }
  else
    m_Available.emplace_back(batch * m_BatchSize, m_BatchSize);
  return true;
}

NetworkViewID ViewIDBatchAllocator::AllocateViewID()
{
  NetworkViewID id;
  if (m_Available.empty())
    return id;
  auto& range = m_Available.front();
  id.SetAllocatedID(std::uint32_t(range.first));
  ++range.first;
  // An exhausted range is removed at once, so the front range has at least one number left.
  if (--range.second == 0)
    m_Available.erase(m_Available.begin());
  return id;
}

int ViewIDBatchAllocator::FindOwner(const NetworkViewID& id) const
{
  if (id.m_Type == 1)
    return m_ServerPlayer;
  // With a batch size of 50, id 120 belongs to batch 2.
  const std::uint32_t batch = id.m_ID / std::uint32_t(m_BatchSize);
  if (m_OwnBatches.empty())
    return batch < m_BatchOwners.size() ? m_BatchOwners[batch] : -1;
  for (int own : m_OwnBatches)
    if (std::uint32_t(own) == batch)
      return m_ClientPlayer;
  // A client knows only its own batches and attributes the rest to the server.
  return m_ServerPlayer;
}
