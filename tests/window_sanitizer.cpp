// SPDX-License-Identifier: MIT
// Linked into every test process that opens windows, on X11 (gui_main.cpp) or on Wayland
// (wayland_main.cpp): what AddressSanitizer does there by default.

#if defined(__SANITIZE_ADDRESS__)
// Qt, D-Bus and Mesa keep allocations until the process ends, some of them in modules
// already unloaded by then. Leaks are still checked in every test without a window, and
// in the leak run of tests/leaks, which ends through a normal return.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }
#endif
