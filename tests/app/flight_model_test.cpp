#include <gtest/gtest.h>

TEST(Placeholder, flight_model) {}
