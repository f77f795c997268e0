#pragma once
// Consistent overhead byte stuffing: a byte buffer encoded without zero bytes,
// so that a zero can mark the end of a frame (the delimiter itself is not
// written here). The caller gives the output buffer with its size; nothing is
// written at or past its end. No state; safe on any thread.
#include <cstddef>
#include <cstdint>

namespace Cobs
{
    enum class Status
    {
        Ok,
        NullPointer,        // a buffer is null
        OutputOverflow,     // the output buffer is too small
        ZeroByteInInput,    // decoding met a zero byte (not a valid encoded byte)
        InputTooShort,      // decoding: a block runs past the end of the input
    };

    /// Most bytes Encode may write for `size` input bytes.
    constexpr size_t MaxEncodedSize(size_t size) { return size + size / 254 + 1; }

    /// Encodes `size` bytes of `in` into `out` of `outSize` bytes; *outLength
    /// receives the bytes written (0 unless the status is Ok).
    Status Encode(const uint8_t* in, size_t size, uint8_t* out, size_t outSize, size_t* outLength);
    /// Decodes `size` encoded bytes (without the frame's delimiter) into `out`.
    Status Decode(const uint8_t* in, size_t size, uint8_t* out, size_t outSize, size_t* outLength);
}
