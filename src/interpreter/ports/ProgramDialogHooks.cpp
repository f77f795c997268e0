#include "interpreter/ports/ProgramDialogHooks.h"

namespace Interpreter
{
namespace
{
ProgramDialogHooks installed;
}

const ProgramDialogHooks& GetProgramDialogHooks()
{
    return installed;
}

void SetProgramDialogHooks(const ProgramDialogHooks& hooks)
{
    installed = hooks;
}
}
