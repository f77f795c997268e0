/*
 * Passes generated lines on to the program store, whose call takes the length first.
 */
#include "import/ImportLineSink.h"
#include "interpreter/store/LineListCls.h"

void ProgramStoreSink::AddLine(const char* text, int length)
{
    store.AddLine(length, text);
}
