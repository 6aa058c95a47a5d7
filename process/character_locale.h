// SPDX-License-Identifier: MIT
#pragma once
// The character encoding of the process's locale. Qt 6.8 needs UTF-8 and, when the locale
// has another one (C or POSIX, as on a minimal system or over ssh), switches to it itself
// with a four-line warning at every start.

namespace tarvolo {

/// Applies the user's locale (as Qt will) and, when its character encoding is not UTF-8,
/// takes C.UTF-8 for the character type alone (LC_CTYPE), in the process and in its
/// environment, where Qt reads the locale again; how numbers and texts read (LC_NUMERIC and
/// the other categories) stays the user's. Call before the application object exists.
void useUtf8Characters();

}  // namespace tarvolo
