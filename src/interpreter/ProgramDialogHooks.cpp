/*
 * Defines the one shared hooks pointer, which starts out null.
 */
#include "interpreter/ProgramDialogHooks.h"

namespace Interpreter
{
ProgramDialogHooks* ProgramDialogHooksInstance = nullptr;
}
