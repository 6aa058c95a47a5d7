/*
 * One empty test, which passes whenever this compiles and links with GoogleTest.
 */
#include <gtest/gtest.h>

TEST(Placeholder, frm_main) {}
