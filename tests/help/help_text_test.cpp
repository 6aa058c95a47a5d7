#include <gtest/gtest.h>

TEST(Placeholder, help_text) {}
