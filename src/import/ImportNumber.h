#pragma once
// The one form a number takes in the files the importers read: a sign, then
// digits with one decimal point among them at most. A reader that took a
// part of anything else for its number ("1" of "1e300", "1.2" of "1.2.3")
// would draw another shape than the file's: such text is refused instead.
#include <string>

namespace ImportNumber
{
/// Whether `text` is a plain decimal number as a whole.
inline bool Plain(const std::string& text)
{
    size_t k = 0;
    if (k < text.size() && (text[k] == '+' || text[k] == '-')) ++k;
    bool digits = false, point = false;
    for (; k < text.size(); ++k)
    {
        if (text[k] >= '0' && text[k] <= '9') digits = true;
        else if (text[k] == '.' && !point) point = true;
        else return false;
    }
    return digits;
}

/// Whether a number that ends at `end` of `line` goes on there as an
/// exponent ("e3", "E-2"), which no reader takes.
inline bool ExponentFollows(const std::string& line, size_t end)
{
    return end < line.size() && (line[end] == 'e' || line[end] == 'E');
}
}
