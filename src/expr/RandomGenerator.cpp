/*
 * Pseudo-random numbers from a linear congruential step whose whole state is a double owned by the
 * caller. Step turns that double into an integer, advances it in wrapping unsigned arithmetic and
 * stores it back. NewSeed gathers the processor time, a counter and the calendar time and leaves
 * the arithmetic to SeedFrom.
 */
#include "expr/RandomGenerator.h"
#include <atomic>
#include <ctime>
#include <limits>

namespace ExprEval
{
    namespace
    {
        // Two's-complement reading of a wrapped unsigned value, without relying on
        // implementation-defined conversions.
        std::int64_t ToSigned(std::uint64_t u)
        {
            if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return static_cast<std::int64_t>(u);
            // For u = 2^64 - 1, ~u is 0 and the result is -1; for u = 2^63 it is INT64_MIN, with
            // no overflow on the way.
            return -static_cast<std::int64_t>(~u) - 1;
        }

        std::atomic<std::int64_t> seedCounter{1};
    }

    std::int64_t RandomGenerator::TruncateSeed(double seed)
    {
        // 2^63 as a double; the range check comes before the conversion, which would
        // be undefined for NaN and out-of-range values.
        constexpr double Limit = 9223372036854775808.0;
        // Comparisons with NaN are false, so the negated form sends NaN into this branch too.
        if (!(seed >= -Limit && seed < Limit))
            return std::numeric_limits<std::int64_t>::min();
        return static_cast<std::int64_t>(seed);
    }

    double RandomGenerator::Step(double& seed)
    {
        const auto t = static_cast<std::uint64_t>(TruncateSeed(seed));
        const std::uint64_t next = t * 214013u + 2531011u;
        seed = static_cast<double>(ToSigned(next));
        // From seed 0, next is 2531011; shifted by 16 that gives 38, so the result is 38 / 32767,
        // about 0.00116.
        return static_cast<double>((next >> 16) & 32767u) / 32767.0;
    }

    double RandomGenerator::SeedFrom(std::int64_t clockTicks, std::int64_t counter, std::int64_t now)
    {
        const std::uint64_t sum = static_cast<std::uint64_t>(clockTicks) + static_cast<std::uint64_t>(counter) + 1024u;
        const std::int64_t product = ToSigned(sum * static_cast<std::uint64_t>(now));
        return static_cast<double>(product % 2176971487LL);
    }

    double RandomGenerator::NewSeed()
    {
        // Only a distinct number per call is needed and no other data depends on it, so relaxed
        // order is enough.
        const std::int64_t counter = seedCounter.fetch_add(1, std::memory_order_relaxed);
        return SeedFrom(static_cast<std::int64_t>(std::clock()), counter,
                        static_cast<std::int64_t>(std::time(nullptr)));
    }
}
