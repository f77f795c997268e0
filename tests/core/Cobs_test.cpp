/*
 * Checks the COBS coder, which rewrites a buffer so that it has no zero bytes, and its decoder.
 * Known pairs are run both ways, random buffers make the round trip, and broken input or short
 * buffers must give the right status.
 */
#include "core/Cobs.h"
#include <gtest/gtest.h>
#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

Bytes Range(int first, int last)
{
    Bytes b;
    // The counter is an int because a byte would wrap after 255 and never end the loop.
    for (int v = first; v <= last; ++v) b.push_back((uint8_t)v);
    return b;
}

Bytes Cat(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
}

TEST(Cobs, EncodesTheKnownVectorsAndDecodesThemBack)
{
    // A code byte is one more than the data bytes after it, and the zero that follows them is
    // implied: 11 22 00 33 becomes 03 11 22, then 02 33. 0xFF stands for 254 data bytes with no
    // zero implied, so a full block at the end gets no further code byte.
    struct { Bytes plain, encoded; } cases[] = {
        { {}, { 0x01 } },
        { { 0x00 }, { 0x01, 0x01 } },
        { { 0x00, 0x00 }, { 0x01, 0x01, 0x01 } },
        { { 0x00, 0x11, 0x00 }, { 0x01, 0x02, 0x11, 0x01 } },
        { { 0x11, 0x22, 0x00, 0x33 }, { 0x03, 0x11, 0x22, 0x02, 0x33 } },
        { { 0x11, 0x22, 0x33, 0x44 }, { 0x05, 0x11, 0x22, 0x33, 0x44 } },
        { { 0x11, 0x00, 0x00, 0x00 }, { 0x02, 0x11, 0x01, 0x01, 0x01 } },
        { Range(1, 254), Cat({ 0xFF }, Range(1, 254)) },
        { Range(0, 254), Cat({ 0x01, 0xFF }, Range(1, 254)) },
        { Range(1, 255), Cat(Cat({ 0xFF }, Range(1, 254)), { 0x02, 0xFF }) },
        { Cat(Range(2, 255), { 0x00 }), Cat(Cat({ 0xFF }, Range(2, 255)), { 0x01, 0x01 }) },
    };
    for (const auto& c : cases)
    {
        Bytes out(Cobs::MaxEncodedSize(c.plain.size()));
        size_t n = 99;
        ASSERT_EQ(Cobs::Encode(c.plain.data(), c.plain.size(), out.data(), out.size(), &n), Cobs::Status::Ok);
        out.resize(n);
        EXPECT_EQ(out, c.encoded) << c.plain.size() << " bytes";
        // The spare byte gives the empty case a real output buffer.
        Bytes back(c.plain.size() + 1);
        ASSERT_EQ(Cobs::Decode(c.encoded.data(), c.encoded.size(), back.data(), back.size(), &n), Cobs::Status::Ok);
        back.resize(n);
        EXPECT_EQ(back, c.plain) << c.plain.size() << " bytes";
    }
}

TEST(Cobs, RandomBuffersRoundTripWithinTheMaximumSize)
{
    // The fixed seed repeats the same buffers on every run.
    std::mt19937 rng(11);
    for (int round = 0; round < 300; ++round)
    {
        Bytes plain(rng() % 1200);
        // At least a quarter of the bytes are zero on average, so full 254-byte blocks are
        // practically left to the table above.
        for (auto& b : plain) b = (rng() % 4 == 0) ? 0 : (uint8_t)rng();
        Bytes out(Cobs::MaxEncodedSize(plain.size()));
        size_t n = 0;
        ASSERT_EQ(Cobs::Encode(plain.data(), plain.size(), out.data(), out.size(), &n), Cobs::Status::Ok);
        out.resize(n);
        for (uint8_t b : out) ASSERT_NE(b, 0);
        Bytes back(plain.size());
        ASSERT_EQ(Cobs::Decode(out.data(), out.size(), back.data(), back.size(), &n), Cobs::Status::Ok);
        back.resize(n);
        ASSERT_EQ(back, plain);
    }
}

TEST(Cobs, BadInputAndSmallBuffersAreReported)
{
    uint8_t out[8];
    // A non-zero start shows that the failed call resets the count.
    size_t n = 5;
    const uint8_t plain[] = { 1, 2, 0, 3 };
    EXPECT_EQ(Cobs::Encode(nullptr, 3, out, sizeof out, &n), Cobs::Status::NullPointer);
    EXPECT_EQ(n, 0u);
    EXPECT_EQ(Cobs::Encode(plain, 4, nullptr, 8, &n), Cobs::Status::NullPointer);
    // 1, 2, 0, 3 encodes to 03 01 02 02 03.
    EXPECT_EQ(Cobs::Encode(plain, 4, out, 4, &n), Cobs::Status::OutputOverflow);   // needs 5
    EXPECT_EQ(Cobs::Encode(plain, 4, out, 5, &n), Cobs::Status::Ok);

    // In the third row the code promises three bytes and two are left; in the fourth the second
    // block promises four and has one.
    struct { std::vector<uint8_t> in; Cobs::Status status; } bad[] = {
        { { 0x03, 0x11, 0x00 }, Cobs::Status::ZeroByteInInput },
        { { 0x00 }, Cobs::Status::ZeroByteInInput },
        { { 0x04, 0x11, 0x22 }, Cobs::Status::InputTooShort },
        { { 0x02, 0x11, 0x05, 0x22 }, Cobs::Status::InputTooShort },
    };
    for (const auto& c : bad) EXPECT_EQ(Cobs::Decode(c.in.data(), c.in.size(), out, sizeof out, &n), c.status);

    const uint8_t encoded[] = { 0x03, 0x11, 0x22, 0x02, 0x33 };
    EXPECT_EQ(Cobs::Decode(encoded, 5, out, 3, &n), Cobs::Status::OutputOverflow);   // needs 4
    EXPECT_EQ(Cobs::Decode(encoded, 5, out, 4, &n), Cobs::Status::Ok);
    EXPECT_EQ(n, 4u);
}
