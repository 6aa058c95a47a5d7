// SPDX-License-Identifier: MIT
#pragma once
// How the process's heap hands memory back to the system.

namespace tarvolo {

/// Has every block of 128 KiB or more mapped on its own, so that freeing it returns its
/// pages at once. Call first in main, before anything large is allocated. Does nothing
/// under an allocator that is not glibc's (AddressSanitizer's).
///
/// glibc raises its threshold for such blocks to the size of each one freed; after the
/// driver frees the picture buffers of one window size, those of the next come from the
/// heap, which is given back only from its top. A corner drag then kept tens of megabytes.
void keepLargeBlocksReturnable();

}  // namespace tarvolo
