/*
 * Holds the published dialog hooks pointer, null until it is set.
 */
#include "interpreter/ports/ProgramDialogHooks.h"

namespace Interpreter
{
ProgramDialogHooks* ProgramDialogHooksInstance = nullptr;
}
