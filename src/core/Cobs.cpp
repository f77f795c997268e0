#include "core/Cobs.h"

Cobs::Status Cobs::Encode(const uint8_t* in, size_t size, uint8_t* out, size_t outSize, size_t* outLength)
{
    if (outLength) *outLength = 0;
    if ((in == nullptr && size > 0) || out == nullptr || outLength == nullptr) return Status::NullPointer;
    // Each block is a code byte (one more than the non-zero bytes that follow
    // it) and up to 254 such bytes; a zero in the input ends a block.
    size_t codeAt = 0;
    size_t w = 1;
    uint8_t code = 1;
    if (outSize < 1) return Status::OutputOverflow;
    for (size_t i = 0; i < size; ++i)
    {
        if (in[i] != 0)
        {
            if (w >= outSize) return Status::OutputOverflow;
            out[w++] = in[i];
            ++code;
        }
        if (in[i] == 0 || code == 0xFF)
        {
            out[codeAt] = code;
            // A full block at the very end needs no further code byte.
            if (in[i] != 0 && i + 1 == size)
            {
                *outLength = w;
                return Status::Ok;
            }
            if (w >= outSize) return Status::OutputOverflow;
            codeAt = w++;
            code = 1;
        }
    }
    out[codeAt] = code;
    *outLength = w;
    return Status::Ok;
}

Cobs::Status Cobs::Decode(const uint8_t* in, size_t size, uint8_t* out, size_t outSize, size_t* outLength)
{
    if (outLength) *outLength = 0;
    if ((in == nullptr && size > 0) || out == nullptr || outLength == nullptr) return Status::NullPointer;
    size_t r = 0, w = 0;
    while (r < size)
    {
        const uint8_t code = in[r++];
        if (code == 0) return Status::ZeroByteInInput;
        if (r + (code - 1u) > size) return Status::InputTooShort;
        for (unsigned k = 1; k < code; ++k)
        {
            if (in[r] == 0) return Status::ZeroByteInInput;
            if (w >= outSize) return Status::OutputOverflow;
            out[w++] = in[r++];
        }
        // Every block but a full one stands for a zero, except at the very end.
        if (code != 0xFF && r < size)
        {
            if (w >= outSize) return Status::OutputOverflow;
            out[w++] = 0;
        }
    }
    *outLength = w;
    return Status::Ok;
}
