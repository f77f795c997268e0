#include "interpreter/state/SubRecord.h"

void SubRecord::ResetExecutorState()
{
    loaded = false;
    counter = 0;
    done = false;
    continueFlag = false;
    repeatCount = 0;
    second = 0;
    endCallback = nullptr;
    savedBlock.Reset();
    savedBlock.errorCode = 0;
    savedText.Clear();
}
