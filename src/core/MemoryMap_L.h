// Anonymous mappings outside the block table, for containers that hold large
// blocks of their own.
#pragma once

#include <cstdint>

// Size bytes from a 2 MiB boundary, only their own pages mapped (Size rounded
// to the page), advised to take huge pages; nullptr on failure.
void *MemMapHugeBlock(uint64_t Size);
// Size rounded up to whole pages: the length a block of Size bytes maps.
uint64_t MemMappedLength(uint64_t Size);
