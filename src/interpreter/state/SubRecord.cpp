/*
 * Fills and resets a record, creating its Parts only when Body is first called.
 */
#include "interpreter/state/SubRecord.h"
#include <cstring>

void SubRecord::ResetExecutorState()
{
    loaded = false;
    counter = 0;
    done = false;
    continueFlag = false;
    repeatCount = 0;
    second = 0;
    endCallback = nullptr;
    // Returning here, not calling Body, keeps a plain definition from allocating Parts.
    if (parts == nullptr) return;
    parts->savedBlock.Reset();
    parts->savedBlock.errorCode = 0;
    parts->savedText.Clear();
}

void SubRecord::SetName(const char* text)
{
    name.assign(text, strnlen(text, nameSize - 1));
}

SubRecord::Parts& SubRecord::Body()
{
    if (parts == nullptr) parts = std::make_unique<Parts>();
    return *parts;
}
