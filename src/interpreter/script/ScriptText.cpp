/*
 * Checks, converts and cuts script text for the passage between an 8-bit code page and UTF-8.
 * IsUtf8 steps through the bytes by the length each lead byte announces, FromCodePage decodes one
 * character at a time and writes it with PutUtf8, and CutUtf8 backs up to a character boundary.
 * Lengths are explicit and no terminator is written.
 */
#include "interpreter/script/ScriptText.h"
#include "core/CodePage.h"
#include <cstdint>

namespace ScriptText
{
namespace
{
bool IsContinuation(unsigned char c) { return (c & 0xC0) == 0x80; }

// Gives 0 for a byte that cannot start a sequence: a continuation byte, or 0xF8 and above.
int SequenceLength(unsigned char lead)
{
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 0;
}

// U+00E9, for example, becomes C3 A9: 0xE9 >> 6 is 3, and its low six bits are 0x29.
size_t PutUtf8(uint32_t ch, char* out)
{
    auto* o = reinterpret_cast<unsigned char*>(out);
    if (ch < 0x80) { o[0] = static_cast<unsigned char>(ch); return 1; }
    if (ch < 0x800)
    {
        o[0] = static_cast<unsigned char>(0xC0 | (ch >> 6));
        o[1] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
        return 2;
    }
    if (ch < 0x10000)
    {
        o[0] = static_cast<unsigned char>(0xE0 | (ch >> 12));
        o[1] = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
        o[2] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
        return 3;
    }
    o[0] = static_cast<unsigned char>(0xF0 | (ch >> 18));
    o[1] = static_cast<unsigned char>(0x80 | ((ch >> 12) & 0x3F));
    o[2] = static_cast<unsigned char>(0x80 | ((ch >> 6) & 0x3F));
    o[3] = static_cast<unsigned char>(0x80 | (ch & 0x3F));
    return 4;
}
}

bool IsUtf8(const char* text, size_t length)
{
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    for (size_t i = 0; i < length;)
    {
        const int n = SequenceLength(s[i]);
        // The length test comes first, so a sequence cut off at the end is refused before its
        // missing bytes are read.
        if (n == 0 || i + static_cast<size_t>(n) > length) return false;
        for (int k = 1; k < n; ++k)
            if (!IsContinuation(s[i + static_cast<size_t>(k)])) return false;
        i += static_cast<size_t>(n);
    }
    return true;
}

size_t FromCodePage(const char* text, size_t length, char* out, int codePage)
{
    const CodePage::Decoder decoder = CodePage::GetDecoder(codePage);
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    uint32_t state = 0;
    size_t written = 0;
    bool heldBack = false;
    for (size_t i = 0; i < length;)
    {
        wchar_t ch = 0;
        const size_t left = length - i;
        const int used = decoder(&state, &ch, s + i, left > 16 ? 16 : static_cast<int>(left));
        // 0: a character held back earlier comes out without consuming a byte
        // (at most once in a row, so the loop always moves on).
        const bool held = used == 0 && !heldBack;
        if ((used <= 0 && !held) || ch < 0 || static_cast<uint32_t>(ch) > 0x10FFFF)
        {
            out[written++] = '_';
            ++i;
            heldBack = false;
            continue;
        }
        // Consuming one byte may take a held pass as well, each writing at most 4 bytes; that is
        // the 8 per byte of MaxUtf8Size.
        written += PutUtf8(static_cast<uint32_t>(ch), out + written);
        i += static_cast<size_t>(used);
        heldBack = held;
    }
    return written;
}

size_t CutUtf8(const char* text, size_t length, size_t limit)
{
    if (length <= limit) return length;
    const auto* s = reinterpret_cast<const unsigned char*>(text);
    // s[end] is the first byte left out. With 61 C3 A9 and limit 2 it is A9, so end drops to 1 and
    // the split character goes whole.
    size_t end = limit;
    while (end > 0 && IsContinuation(s[end])) --end;
    return end;
}
}
