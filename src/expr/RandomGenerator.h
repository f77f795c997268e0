#pragma once
#include <cstdint>

namespace ExprEval
{
    // The generator behind rand, random and randomize. The state is a double held in
    // the caller's variable; all integer arithmetic wraps explicitly at 64 bits, so
    // no seed, however large, NaN or infinite, leads to undefined behaviour.
    class RandomGenerator
    {
    public:
        // One step on seed: the seed becomes t * 214013 + 2531011 (t = the seed
        // truncated to a signed 64-bit integer; NaN and values outside that range
        // count as its minimum); returns bits 16..30 of the new t over 32767, in [0, 1].
        static double Step(double& seed);

        // A fresh seed from the processor time, a program-wide counter and the
        // calendar time; the counter advances on every call (any thread).
        static double NewSeed();

        // The seed for the given inputs: ((clockTicks + counter + 1024) * now)
        // wrapped to signed 64 bits, remainder by 2176971487 with the dividend's sign.
        static double SeedFrom(std::int64_t clockTicks, std::int64_t counter, std::int64_t now);

        // seed truncated toward zero; NaN or out of range gives INT64_MIN.
        static std::int64_t TruncateSeed(double seed);
    };
}
