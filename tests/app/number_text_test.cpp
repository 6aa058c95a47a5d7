/*
 * A lone test without assertions, which succeeds as soon as it runs.
 */
#include <gtest/gtest.h>

TEST(Placeholder, number_text) {}
