/*
 * Defines just one empty test, which checks nothing and passes.
 */
#include <gtest/gtest.h>

TEST(Placeholder, scenery_view) {}
