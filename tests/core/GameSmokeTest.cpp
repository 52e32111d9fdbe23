/*
 * A placeholder test that passes whenever the test program links and starts.
 */
#include <gtest/gtest.h>
TEST(GameSmoke, Links) { SUCCEED(); }
