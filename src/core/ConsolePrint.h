#pragma once
// Text at a place on a terminal: moves the cursor with the terminal's
// cursor-position sequence (ESC [ row ; column H, both 1-based), prints, and
// flushes standard output.
#include <cstdio>

namespace ConsolePrint
{
    /// Answers the characters of the formatted text (without the cursor
    /// sequence), or a negative value on an output error.
    int At(FILE* stream, int row, int column, const char* format, ...) __attribute__((format(printf, 4, 5)));
}
