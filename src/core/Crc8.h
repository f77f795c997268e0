#pragma once
// CRC-8 with polynomial 0x07, initial value 0, no reflection and no final XOR
// (the check value of "123456789" is 0xF4). No state; safe on any thread.
#include <cstddef>
#include <cstdint>

namespace Crc8
{
    /// The CRC of `size` bytes, table-driven. A null buffer gives 0.
    uint8_t Compute(const void* data, size_t size);
    /// Folds one byte into a stored CRC.
    uint8_t Update(uint8_t crc, uint8_t byte);
    /// The same CRC as Compute, bit by bit without the table.
    uint8_t ComputeBitwise(const void* data, size_t size);
}
