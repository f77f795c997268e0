/*
 * Sends the cursor sequence and the formatted text through one stream, then flushes it.
 */
#include "core/ConsolePrint.h"
#include <cstdarg>

int ConsolePrint::At(FILE* stream, int row, int column, const char* format, ...)
{
    if (stream == nullptr || format == nullptr) return -1;
    if (std::fprintf(stream, "\x1b[%d;%dH", row, column) < 0) return -1;
    va_list args;
    va_start(args, format);
    const int n = std::vfprintf(stream, format, args);
    va_end(args);
    std::fflush(stream);
    // The flush above already covered standard output when it is the stream.
    if (stream != stdout) std::fflush(stdout);
    return n;
}
