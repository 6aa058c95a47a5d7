// SPDX-License-Identifier: MIT
#include "process/heap_policy.h"

#include <malloc.h>

namespace tarvolo {

namespace {

// glibc's own starting value; a fixed value also keeps the heap's trim threshold at its
// default instead of following the mapping threshold up.
constexpr int kMapThresholdBytes = 128 * 1024;

}  // namespace

void keepLargeBlocksReturnable() {
  // An allocator other than glibc's (AddressSanitizer's, a preloaded one) refuses the
  // setting with 0; it manages its memory its own way, and the program runs on the same.
  (void)mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes);
}

}  // namespace tarvolo
