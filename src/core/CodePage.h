#pragma once
// Conversion between 8-bit byte text (program lines, pipe commands, messages)
// and Unicode (32-bit wide text and framework strings), with converters chosen
// by Windows code-page number. The single-byte tables come from the C library's
// iconv; UTF-8 follows RFC 3629.
//
// No conversion fails as a whole: every byte sequence a decoder refuses and
// every character an encoder cannot write becomes one '_' and the conversion
// goes on. Every output buffer is given with its size and nothing is written
// at or past its end.
//
// Threads: converters and conversions keep no state beyond their call; the
// tables are built once, on first use, safely from any thread. The current
// converters are Windows-1252 unless SetEncoder / SetDecoder change them.

#include <juce_core/juce_core.h>
#include <atomic>
#include <cstddef>
#include <cstdint>

static_assert(sizeof(wchar_t) == 4, "wide text is 32-bit (UCS-4)");

namespace CodePage
{
    /// Reads one character from `in` (with `left` bytes left, left >= 1) into
    /// *out. Answers the bytes consumed (>= 1); 0 with a character and no byte
    /// consumed (one held back earlier); -1 when the bytes are not a valid
    /// character of the code page; -2 when the bytes end inside a character.
    using Decoder = int (*)(uint32_t* state, wchar_t* out, const unsigned char* in, int left);
    /// Writes one character as bytes at `out` with `room` bytes of room.
    /// Answers the bytes written (>= 1); -1 when the code page has no form for
    /// the character; -2 when the room is too small.
    using Encoder = int (*)(uint32_t* state, unsigned char* out, wchar_t ch, int room);

    /// The program-wide current converters (Windows-1252 at start).
    extern std::atomic<Encoder> CurrentEncoder;
    extern std::atomic<Decoder> CurrentDecoder;

    /// The converter of a code page: 437, 850, 852, 1250..1258, 28591..28599,
    /// 28603, 28605, 28606, 65001 (UTF-8); any other number gives Windows-1252.
    Encoder GetEncoder(int codePage);
    Decoder GetDecoder(int codePage);
    /// As above, and makes the result the current encoder / decoder.
    Encoder SetEncoder(int codePage);
    Decoder SetDecoder(int codePage);

    /// Decodes up to n bytes (stopping at a zero byte) into `out`, which must
    /// hold n characters, plus one for the zero character written when a zero
    /// byte ends the input before n. Answers the characters written.
    int DecodeBuffer(wchar_t* out, const unsigned char* in, int n, Decoder decoder);
    /// Encodes wide text up to its zero character into at most `limit` bytes;
    /// writes a NUL at the end position when the text ended before the limit.
    /// Answers the bytes written (NUL not counted). A character that does not
    /// fit or has no form becomes '_'.
    int EncodeBuffer(unsigned char* out, const wchar_t* text, int limit, Encoder encoder);

    /// Encodes wide text into a byte buffer of `size` bytes, always terminated.
    /// Answers the bytes written before the NUL. size < 1 writes nothing.
    int WideToBytesCP(const wchar_t* text, char* buf, int size, int codePage);
    int WideToBytesWith(const wchar_t* text, char* buf, int size, Encoder encoder);
    int WideToBytesCurrent(const wchar_t* text, char* buf, int size);

    /// Up to n bytes (stopping at a zero byte) to a string. ASCII bytes are
    /// taken as they are; any byte >= 0x80 decodes the whole text with the
    /// decoder, whatever its length. n < 0 gives the empty string.
    juce::String BytesToString(const char* bytes, int n, Decoder decoder);
    juce::String BytesToStringCP(const char* bytes, int n, int codePage);
    juce::String BytesToStringCurrent(const char* bytes, int n);

    /// DecodeBuffer with the current decoder / a code page / a given decoder.
    int BytesToWideCurrent(const char* bytes, int n, wchar_t* out);
    int BytesToWideCP(const char* bytes, int n, wchar_t* out, int codePage);
    int BytesToWideWith(const char* bytes, int n, wchar_t* out, Decoder decoder);

    /// Encodes a string with the encoder into a byte buffer of `size` bytes:
    /// at most size - 1 bytes, always terminated. Answers the length up to the
    /// first NUL. Read the bytes back with the decoder of the same code page:
    /// the bytes are in the encoder's code page.
    int StringToBytes(const juce::String& text, char* buf, int size, Encoder encoder);
    int StringToBytesCP(const juce::String& text, char* buf, int size, int codePage);
    int StringToBytesCurrent(const juce::String& text, char* buf, int size);

    /// Copies the UTF-8 form of the text into a buffer of `size` bytes and fills
    /// the rest with NULs. Always terminated: a text that does not fit is cut
    /// before the last whole character that fits in size - 1 bytes. Answers
    /// true when the whole text was copied. size 0 writes nothing.
    bool CopyUtf8(const juce::String& text, char* buf, size_t size);

    /// A text file's bytes as the framework reads them (a byte-order mark
    /// chooses UTF-16 or UTF-8; UTF-8 when valid, else Windows-1252), never
    /// reading past the `size` bytes given. More than 2 GB gives the empty string.
    juce::String FileBytesToString(const void* bytes, size_t size);

    /// The RFC 3629 UTF-8 converters (also what GetDecoder(65001) answers).
    int DecodeUtf8(uint32_t* state, wchar_t* out, const unsigned char* in, int left);
    int EncodeUtf8(uint32_t* state, unsigned char* out, wchar_t ch, int room);
}
