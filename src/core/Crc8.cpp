/*
 * Computes the same CRC by a table built at compile time and by shifting each byte. Both rest on
 * Shift8, so they share one polynomial.
 */
#include "core/Crc8.h"
#include <array>

namespace
{
    constexpr uint8_t Polynomial = 0x07;

    // Takes a byte through eight shifts, folding in the polynomial whenever a set top bit falls
    // out: 0x01 becomes 0x80 after seven and 0x07 after the eighth.
    constexpr uint8_t Shift8(uint8_t crc)
    {
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x80) ? static_cast<uint8_t>((crc << 1) ^ Polynomial) : static_cast<uint8_t>(crc << 1);
        return crc;
    }

    constexpr std::array<uint8_t, 256> MakeTable()
    {
        std::array<uint8_t, 256> table{};
        for (int i = 0; i < 256; ++i)
            table[static_cast<size_t>(i)] = Shift8(static_cast<uint8_t>(i));
        return table;
    }

    constexpr std::array<uint8_t, 256> Table = MakeTable();
}

uint8_t Crc8::Update(uint8_t crc, uint8_t byte)
{
    // The eight shifts depend only on this XOR, so 256 entries cover every pair of CRC and byte.
    return Table[static_cast<uint8_t>(crc ^ byte)];
}

uint8_t Crc8::Compute(const void* data, size_t size)
{
    uint8_t crc = 0;
    if (data == nullptr) return crc;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) crc = Update(crc, bytes[i]);
    return crc;
}

uint8_t Crc8::ComputeBitwise(const void* data, size_t size)
{
    uint8_t crc = 0;
    if (data == nullptr) return crc;
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (size_t i = 0; i < size; ++i) crc = Shift8(static_cast<uint8_t>(crc ^ bytes[i]));
    return crc;
}
