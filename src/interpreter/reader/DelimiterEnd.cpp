#include "interpreter/reader/DelimiterEnd.h"
#include "interpreter/reader/LineParser.h"

namespace Interpreter
{
juce::String DelimiterEndNote(const LineListCls& program, int row, const std::function<bool()>& stop)
{
    // A line the interpreter reads as blank (within the bytes it looks at)
    // runs nothing: a "%" followed only by those ends the program whole.
    char text[LineParser::maxLineLength + 1];
    int left = 0;
    const int count = program.GetLineCount();
    for (int r = row + 1; r < count; ++r)
    {
        if ((r & 0xFFF) == 0 && stop && stop()) return {};
        program.CopyLine(r, text, sizeof(text));
        const char* c = text;
        while (*c == ' ' || *c == '\t' || *c == '\r') ++c;
        if (*c != 0) ++left;
    }
    if (left == 0) return {};
    // The count first: a narrow status line cuts the end of the text.
    return "The program ends at line " + juce::String(row + 1) + "; "
         + (left == 1 ? juce::String("the 1 line after it is") : "the " + juce::String(left) + " lines after it are")
         + " not run: a \"%\" ends the program unless it is the program's first line.";
}
}
