#include "app/heap_policy.h"

#include "app/fatal_report.h"

#include <malloc.h>

namespace tarvolo {

namespace {

// glibc's own starting value; a fixed value also keeps the heap's trim threshold at its
// default instead of following the mapping threshold up.
constexpr int kMapThresholdBytes = 128 * 1024;

}  // namespace

void keepLargeBlocksReturnable() {
  if (mallopt(M_MMAP_THRESHOLD, kMapThresholdBytes) != 1) {
    endWithOneLine("the C library refused a fixed threshold for mapped heap blocks");
  }
}

}  // namespace tarvolo
