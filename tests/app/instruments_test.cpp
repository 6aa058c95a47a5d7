/*
 * Registers a single test with no body, so running it passes.
 */
#include <gtest/gtest.h>

TEST(Placeholder, instruments) {}
