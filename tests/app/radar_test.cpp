/*
 * One test with an empty body, passing without calling anything.
 */
#include <gtest/gtest.h>

TEST(Placeholder, radar) {}
