#pragma once
// What a "%" that ended the program early leaves unrun, said the same way by
// the preview, the run and the tools.
#include "interpreter/store/LineListCls.h"
#include <juce_core/juce_core.h>
#include <functional>

namespace Interpreter
{
/// The note for a program whose "%" on line `row` (0-based) of `program`
/// ended it: "The program ends at line 17; the 3 lines after it are not
/// run: ...". Empty when only blank lines follow (nothing is left out), or
/// when `stop` (asked now and then on long programs) answers true.
juce::String DelimiterEndNote(const LineListCls& program, int row, const std::function<bool()>& stop = {});
}
