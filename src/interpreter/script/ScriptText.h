#pragma once
// Text crossing between the interpreter and the JavaScript engine. Program
// text is stored in the program's 8-bit code page, while the engine reads
// UTF-8 source and keeps its strings as UTF-8: script text that is not valid
// UTF-8 is taken as code-page text and converted, so that an accented letter
// in a script comment does not make the engine refuse the whole script.
//
// Plain functions without state; safe on any thread.

#include <cstddef>

namespace ScriptText
{
    /// True when the bytes form UTF-8 sequences as the engine's source decoder
    /// reads them (1 to 4 bytes each, lead and continuation bytes in place).
    bool IsUtf8(const char* text, size_t length);

    /// Converts code-page bytes into UTF-8 at `out`, which holds at least
    /// MaxUtf8Size(length) bytes; returns the bytes written (no terminator).
    /// A byte without a character in the code page becomes '_'.
    size_t FromCodePage(const char* text, size_t length, char* out, int codePage);
    inline size_t MaxUtf8Size(size_t length) { return length * 8; }

    /// The longest prefix of UTF-8 text, at most `limit` bytes, that does not
    /// end inside a character.
    size_t CutUtf8(const char* text, size_t length, size_t limit);
}
