#pragma once
// How much one table made at a caller's request may take.
#include <cstdint>

// Whether a table of count elements of elementBytes each fits the budget of one such
// table: an eighth of the machine's memory, and never more than 4 GB (1 GB when the
// machine does not say). Callers refuse a larger count before anything is allocated, so
// that a huge count from a script is an error rather than an abort in the allocator or a
// machine brought to a crawl.
bool TableFitsInMemory(uint64_t count, uint64_t elementBytes);
