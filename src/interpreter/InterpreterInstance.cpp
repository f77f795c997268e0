#include "interpreter/InterpreterInstances.h"

namespace Interpreter
{
// The program-wide interpreter and program store; created by the application
// at start-up, null until then.
InterpCls* InterpreterInstance = nullptr;
LineListCls* ProgramStoreInstance = nullptr;
}

const CommandScripts* CommandScriptsInstance = nullptr;
