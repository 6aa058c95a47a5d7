/*
 * Registers one GoogleTest case whose empty body passes by simply running.
 */
#include <gtest/gtest.h>

TEST(Placeholder, flight_controls) {}
