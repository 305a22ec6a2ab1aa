// Linked into the test executables that also run with the system random source taken away:
// without this check, such a run would prove nothing.
#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

TEST (SystemRandomSource, CannotBeOpenedWhereTheRunTakesItAway)
{
    if (std::getenv ("TORVEK_NO_SYSTEM_RANDOM") == nullptr)
        GTEST_SKIP() << "the system random source is available in this run";
    EXPECT_ANY_THROW (std::random_device ("/dev/urandom"));
}
