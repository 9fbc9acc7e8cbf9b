// Anonymous mappings outside the block table, for containers that hold large
// blocks of their own, and the cache of mapped blocks given back.
#pragma once

#include <cstdint>

// Mapped blocks (MemHugeBlockSize and up) are mapped in whole 2 MiB, so that
// their last pages can be huge too. Those given back (and emptied regions of
// carved blocks) are kept for a later request of the same mapped length,
// whose pages are then faulted in already: up to 256 blocks of at most
// 64 MiB, together at most an eighth of the limit or 1 GiB, and never so much
// that the blocks in use and those kept pass the limit. A zero-filled request
// clears only what earlier owners wrote.

// Size bytes from a 2 MiB boundary, mapped in whole 2 MiB, advised to take
// huge pages; nullptr on failure.
void *MemMapHugeBlock(uint64_t Size);
// Size rounded up to whole 2 MiB: the length a block of Size bytes maps.
uint64_t MemMappedLength(uint64_t Size);

// A block of MemMapHugeBlock, outside the table and the limit: one given back
// lately at the same mapped length when there is one, its bytes as the last
// owner left them; nullptr on failure (or for Size 0).
void *MemMapTake(uint64_t Size);
// Gives a block of MemMapTake back, kept for reuse or unmapped.
void MemMapGive(void *P);
// Gives back the pages of a block of MemMapTake past its first Used bytes;
// they read as zero afterwards.
void MemMapTrim(void *P, uint64_t Used);

// Unmaps the blocks kept for reuse (also done by MemDone, and when the limit
// or a failed mapping needs their room).
void MemReleaseCached();
// The mapped bytes kept for reuse.
uint64_t MemCachedSize();
