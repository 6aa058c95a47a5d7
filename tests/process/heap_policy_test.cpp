// SPDX-License-Identifier: MIT
// The heap policy, read from glibc's own counts: after it, every block from 128 KiB up is
// mapped on its own, also after a larger mapped block was freed (which, left to itself,
// glibc takes as its new threshold), so that freeing it gives its pages back at once.
#include "process/heap_policy.h"

#include <gtest/gtest.h>

#include <malloc.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <string>

namespace tarvolo {

namespace {

struct Block {
  const char* name;
  std::size_t bytes;
  bool mappedOnItsOwn;
};

const Block kBlocks[] = {
    {"64 KiB", 64 * 1024, false},  {"120 KiB", 120 * 1024, false}, {"128 KiB", 128 * 1024, true},
    {"256 KiB", 256 * 1024, true}, {"1 MiB", 1024 * 1024, true},   {"3 MiB", 3 * 1024 * 1024, true},
};

TEST(HeapPolicy, BlocksFrom128KiBUpAreMappedOnTheirOwnAfterALargerOneWasFreed) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "AddressSanitizer's allocator keeps no glibc heap";
#endif
  keepLargeBlocksReturnable();
  // A mapped block of 4 MiB freed: glibc's own rule would now serve everything below 4 MiB
  // from the heap.
  void* large = std::malloc(4 * 1024 * 1024);
  ASSERT_NE(large, nullptr);
  std::memset(large, 1, 4 * 1024 * 1024);
  std::free(large);

  for (const Block& block : kBlocks) {
    SCOPED_TRACE(block.name);
    // A block that fits in the free top of the heap comes from there whatever the
    // threshold; trimmed, the top holds less than a page.
    malloc_trim(0);
    const struct mallinfo2 before = mallinfo2();
    void* p = std::malloc(block.bytes);
    ASSERT_NE(p, nullptr);
    std::memset(p, 1, block.bytes);
    const struct mallinfo2 during = mallinfo2();
    std::free(p);
    const struct mallinfo2 after = mallinfo2();
    if (block.mappedOnItsOwn) {
      EXPECT_EQ(during.hblks, before.hblks + 1);
      EXPECT_GE(during.hblkhd - before.hblkhd, block.bytes);
      // Freed, the mapping goes at once.
      EXPECT_EQ(after.hblks, before.hblks);
      EXPECT_EQ(after.hblkhd, before.hblkhd);
    } else {
      EXPECT_EQ(during.hblks, before.hblks);
      EXPECT_EQ(during.hblkhd, before.hblkhd);
    }
  }
}

}  // namespace

}  // namespace tarvolo
