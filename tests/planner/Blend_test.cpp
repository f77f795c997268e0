#include <gtest/gtest.h>
#include "motion/planner/Blend.h"

TEST(Blend, Placeholder) { EXPECT_EQ(Blend::Sgn(0.0), 1.0); }
