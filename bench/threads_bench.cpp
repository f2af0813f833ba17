// Job scheduler and stream ring buffer beside a plain std::thread pool and TBB.
#include <benchmark/benchmark.h>
#include <tbb/concurrent_queue.h>
#include <tbb/task_arena.h>
#include <tbb/task_group.h>
#include <array>
#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>
#include "Runtime/Threads/JobScheduler.h"
#include "Runtime/Threads/StreamRingBuffer.h"
#include "Runtime/Threads/Thread.h"

namespace
{
  // The engine benchmarks start kThreads - 1 = 7 workers, because the thread that submits is the
  // eighth. The TBB arena gets the full 8, since its count includes the thread that calls execute.
  // The 100k batch on the plain pool also starts 8, as its submitter sleeps in WaitAll and runs no
  // tasks.
  constexpr int kThreads = 8;          // workers plus the submitting thread
  constexpr int kSmallJobs = 100000;

  void* EmptyJob(void*) { return nullptr; }

  // Shared by the three 100k benchmarks so that a small job has a visible effect. The total is not
  // read, and an atomic int wraps on overflow without undefined behaviour, so it needs no reset
  // between runs.
  std::atomic<int> g_Sink;
  void* SmallJob(void* data)
  {
    // Relaxed order is enough: the add must be atomic, but no other data is published through it.
    g_Sink.fetch_add(1, std::memory_order_relaxed);
    return data;
  }

  // The baseline: a plain pool of std::threads over one locked queue.
  class PlainThreadPool
  {
  public:
    // The workers start in the constructor body, when the members declared after m_Threads are
    // initialised too. Starting them from the initializer list would let Work read m_Outstanding
    // and m_Quit too early.
    explicit PlainThreadPool(int threads)
    {
      for (int i = 0; i < threads; ++i)
        m_Threads.emplace_back([this] { Work(); });
    }
    // Tasks still queued are run before the join returns, because Work leaves its loop only once
    // the queue is empty.
    ~PlainThreadPool()
    {
      {
        // The flag changes under the mutex so that a worker cannot test the predicate, miss the
        // change and then sleep through the notify.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
      }
      m_Wake.notify_all();
      for (std::thread& t : m_Threads)
        t.join();
    }
    void Submit(std::function<void()> task)
    {
      {
        // Queueing and counting share one lock. Otherwise a fast worker could finish the task and
        // decrement m_Outstanding before it was raised.
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
        ++m_Outstanding;
      }
      m_Wake.notify_one();
    }
    // Waits for running tasks as well as queued ones, and returns at once if nothing is
    // outstanding.
    void WaitAll()
    {
      std::unique_lock<std::mutex> lock(m_Mutex);
      m_Done.wait(lock, [this] { return m_Outstanding == 0; });
    }

  private:
    // Holds the mutex throughout except while a task runs, so the queue, counter and flag are read
    // and changed under it.
    void Work()
    {
      std::unique_lock<std::mutex> lock(m_Mutex);
      for (;;)
      {
        m_Wake.wait(lock, [this] { return m_Quit || !m_Tasks.empty(); });
        if (m_Quit && m_Tasks.empty())
          return;
        // Moved out first, since pop_front destroys the element.
        std::function<void()> task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
        // Without this unlock the tasks would run one at a time, and a task calling Submit would
        // deadlock.
        lock.unlock();
        task();
        lock.lock();
        // Counted down after the task has returned. An empty queue alone would not mean that the
        // work is done.
        if (--m_Outstanding == 0)
          m_Done.notify_all();
      }
    }

    std::mutex m_Mutex;
    std::condition_variable m_Wake, m_Done;
    std::deque<std::function<void()>> m_Tasks;
    std::vector<std::thread> m_Threads;
    long m_Outstanding = 0;
    bool m_Quit = false;
  };
}

static void BM_Threads_EmptyJobRoundTrip_Engine(benchmark::State& state)
{
  // Built outside the timed loop, so thread startup is not measured.
  JobScheduler scheduler(kThreads - 1);
  for (auto _ : state)
  {
    int group = scheduler.OpenJobGroup(1);
    scheduler.EnqueueJob(group, &EmptyJob, nullptr);
    scheduler.CompleteJobGroup(group);
  }
  state.SetItemsProcessed(state.iterations());
}
// Real time is used because jobs may run on other threads, whose work the calling thread's CPU
// time would not show.
BENCHMARK(BM_Threads_EmptyJobRoundTrip_Engine)->UseRealTime();

static void BM_Threads_EmptyJobRoundTrip_StdPool(benchmark::State& state)
{
  PlainThreadPool pool(kThreads - 1);
  for (auto _ : state)
  {
    pool.Submit([] {});
    pool.WaitAll();
  }
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Threads_EmptyJobRoundTrip_StdPool)->UseRealTime();

static void BM_Threads_EmptyJobRoundTrip_TBB(benchmark::State& state)
{
  tbb::task_arena arena(kThreads);
  // Running the whole loop inside execute keeps run and wait in this arena instead of the default
  // one.
  arena.execute([&] {
    tbb::task_group group;
    for (auto _ : state)
    {
      group.run([] {});
      group.wait();
    }
  });
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Threads_EmptyJobRoundTrip_TBB)->UseRealTime();

static void BM_Threads_100kJobsOneGroup_Engine(benchmark::State& state)
{
  JobScheduler scheduler(kThreads - 1);
  for (auto _ : state)
  {
    int group = scheduler.OpenJobGroup(1);
    for (int i = 0; i < kSmallJobs; ++i)
      scheduler.EnqueueJob(group, &SmallJob, nullptr);
    scheduler.CompleteJobGroup(group);
  }
  state.SetItemsProcessed(state.iterations() * kSmallJobs);
}
BENCHMARK(BM_Threads_100kJobsOneGroup_Engine)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_Threads_100kJobsOneGroup_StdPool(benchmark::State& state)
{
  PlainThreadPool pool(kThreads);
  for (auto _ : state)
  {
    for (int i = 0; i < kSmallJobs; ++i)
      pool.Submit([] { g_Sink.fetch_add(1, std::memory_order_relaxed); });
    pool.WaitAll();
  }
  state.SetItemsProcessed(state.iterations() * kSmallJobs);
}
BENCHMARK(BM_Threads_100kJobsOneGroup_StdPool)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_Threads_100kJobsOneGroup_TBB(benchmark::State& state)
{
  tbb::task_arena arena(kThreads);
  arena.execute([&] {
    for (auto _ : state)
    {
      tbb::task_group group;
      for (int i = 0; i < kSmallJobs; ++i)
        group.run([] { g_Sink.fetch_add(1, std::memory_order_relaxed); });
      group.wait();
    }
  });
  state.SetItemsProcessed(state.iterations() * kSmallJobs);
}
BENCHMARK(BM_Threads_100kJobsOneGroup_TBB)->UseRealTime()->Unit(benchmark::kMillisecond);

namespace
{
  constexpr uint32_t kChunk = 4096;
  constexpr int kChunksPerPass = 16384;   // 64 MiB per pass

  // Lives outside the timed loop, so the 4096-byte destination is allocated once and reused by
  // each pass's reader.
  struct RingConsumer
  {
    StreamRingBuffer* ring;
    std::vector<char> destination = std::vector<char>(kChunk);
  };

  void* ReadRingChunks(void* data)
  {
    RingConsumer* c = static_cast<RingConsumer*>(data);
    // Reader and writer both stop by count, with no end marker, so the two loops must use the same
    // kChunksPerPass.
    for (int i = 0; i < kChunksPerPass; ++i)
    {
      const void* source = c->ring->GetReadDataPointer(kChunk, 16);
      // The copy comes before CommitReads, while the chunk still belongs to the reader.
      std::memcpy(c->destination.data(), source, kChunk);
      c->ring->CommitReads();
    }
    benchmark::DoNotOptimize(c->destination.data());
    return nullptr;
  }
}

static void BM_Threads_RingBuffer4KiB_Engine(benchmark::State& state)
{
  StreamRingBuffer ring;
  ring.Create(StreamRingBuffer::kModeThreaded, 0x800000);
  std::vector<char> source(kChunk, 'x');
  RingConsumer consumer;
  consumer.ring = &ring;
  for (auto _ : state)
  {
    Thread reader;
    reader.Start(&ReadRingChunks, &consumer);
    for (int i = 0; i < kChunksPerPass; ++i)
    {
      void* target = ring.GetWriteDataPointer(kChunk, 16);
      std::memcpy(target, source.data(), kChunk);
      ring.CommitWrites();
    }
    // Joined before the next pass starts, because the next reader uses the same ring and
    // destination.
    reader.JoinAndClose();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kChunksPerPass) * kChunk);
}
BENCHMARK(BM_Threads_RingBuffer4KiB_Engine)->UseRealTime()->Unit(benchmark::kMillisecond);

static void BM_Threads_RingBuffer4KiB_TBBQueue(benchmark::State& state)
{
  // Chunks travel by value, one copy in and one out, which matches the two memcpy calls of the
  // ring version.
  typedef std::array<char, kChunk> Chunk;
  tbb::concurrent_bounded_queue<Chunk> queue;
  // 0x800000 / 4096 = 2048 chunks. A pass of 16384 chunks therefore fills that capacity eight
  // times over, and push blocks whenever the reader falls that far behind.
  queue.set_capacity(0x800000 / kChunk);   // the same 8 MB in flight
  Chunk source;
  source.fill('x');
  for (auto _ : state)
  {
    std::thread reader([&] {
      Chunk destination;
      for (int i = 0; i < kChunksPerPass; ++i)
        queue.pop(destination);
      benchmark::DoNotOptimize(destination.data());
    });
    for (int i = 0; i < kChunksPerPass; ++i)
      queue.push(source);
    reader.join();
  }
  state.SetBytesProcessed(state.iterations() * int64_t(kChunksPerPass) * kChunk);
}
BENCHMARK(BM_Threads_RingBuffer4KiB_TBBQueue)->UseRealTime()->Unit(benchmark::kMillisecond);
