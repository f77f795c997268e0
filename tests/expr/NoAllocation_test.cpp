// Evaluating a parsed tree must not allocate: the interpreter evaluates on every
// program line. Counted by replacing the global operator new for this program.
#include "ExprFixture.h"
#include <atomic>
#include <cstdlib>
#include <new>

namespace
{
    std::atomic<long> allocations{0};
}

// Out of line, so that the compiler does not pair an inlined new with free.
__attribute__((noinline)) void* operator new(std::size_t size)
{
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

__attribute__((noinline)) void operator delete(void* p) noexcept
{
    std::free(p);
}

__attribute__((noinline)) void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}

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
        const long before = allocations.load();
        for (int i = 0; i < 1000; ++i)
            f.expression.Evaluate();
        EXPECT_EQ(allocations.load() - before, 0);
    }
}
