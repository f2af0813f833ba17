#pragma once
// The name table's generation (see GetFastPropertyNameGeneration) for caches of ids
// that check it on every hit: one load, where the out-of-line call made the caller
// save registers and build a frame.

#include <atomic>

extern std::atomic<unsigned> gFastPropertyNameGeneration;

inline unsigned ReadFastPropertyNameGeneration() { return gFastPropertyNameGeneration.load(std::memory_order_relaxed); }
