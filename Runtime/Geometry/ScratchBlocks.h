#pragma once
// Large scratch blocks that each thread keeps between uses (up to kKeptBytes in
// kKeptBlocks blocks, freed when the thread ends). Building strips for a big mesh asks
// for several megabytes at once; blocks fresh from the system cost a page fault per
// page, more than the build itself. Blocks are 64-byte aligned, contents undefined.

#include <cstddef>

namespace ScratchBlocks
{
constexpr size_t kKeptBytes = size_t(16) << 20;
constexpr int kKeptBlocks = 8;

// Null when memory ran out.
void* Take(size_t bytes);
// Null is ignored.
void Give(void* block);
}
