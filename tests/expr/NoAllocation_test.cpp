// Evaluating a parsed tree must not allocate: the interpreter evaluates on every
// program line. Counted by replacing the global operator new for this program.
#include "ExprFixture.h"
#include "CountingAllocator.h"

namespace
{
    TEST(Evaluation, ParsedTreeEvaluatesWithoutAllocating)
    {
        ExprFixture f;
        f.values.Add("a", 1.5);
        f.values.Add("b", -2);
        f.expression.Parse("s = 0; q = a * b + max(a, b, 3) - sin(a) / 2; rand(&s) + "
                           "if(above(q, 0), sqrt(q), q ^ 2) + clamp(q, 0, 360) + poly(a, 1, 2, 3); "
                           "rect2pol(a, b, &r, &w)");
        const long before = CountingAllocator::Count();
        for (int i = 0; i < 1000; ++i)
            f.expression.Evaluate();
        EXPECT_EQ(CountingAllocator::Count() - before, 0);
    }
}
