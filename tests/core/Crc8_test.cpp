/*
 * Checks that the table-driven, bitwise and byte-by-byte ways of computing a CRC-8 agree, first on
 * known values and then, for the first two, on random bytes.
 */
#include "core/Crc8.h"
#include <gtest/gtest.h>
#include <cstring>
#include <random>
#include <vector>

TEST(Crc8, KnownValuesTableAndBitwiseAgree)
{
    struct { const char* text; uint8_t crc; } cases[] = {
        { "", 0x00 }, { "123456789", 0xF4 }, { "\x01", 0x07 }, { "\x80", 0x89 }, { "\xFF", 0xF3 },
    };
    for (const auto& c : cases)
    {
        const size_t n = std::strlen(c.text);
        EXPECT_EQ(Crc8::Compute(c.text, n), c.crc) << c.text;
        EXPECT_EQ(Crc8::ComputeBitwise(c.text, n), c.crc) << c.text;
        uint8_t folded = 0;
        // Folding starts from 0, which is also the CRC of an empty message.
        for (size_t i = 0; i < n; ++i) folded = Crc8::Update(folded, (uint8_t)c.text[i]);
        EXPECT_EQ(folded, c.crc) << c.text;
    }
    // A null pointer gives 0 even with a nonzero length.
    EXPECT_EQ(Crc8::Compute(nullptr, 5), 0);

    // The fixed seed repeats the same bytes on each run.
    std::mt19937 rng(7);
    std::vector<uint8_t> bytes(1000);
    for (auto& b : bytes) b = (uint8_t)rng();
    EXPECT_EQ(Crc8::Compute(bytes.data(), bytes.size()), Crc8::ComputeBitwise(bytes.data(), bytes.size()));
    // A message followed by its CRC checks to 0.
    bytes.push_back(Crc8::Compute(bytes.data(), bytes.size()));
    EXPECT_EQ(Crc8::Compute(bytes.data(), bytes.size()), 0);
}
