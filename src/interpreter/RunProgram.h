#pragma once
// The drivers' calling order after Init, consumers and run options: pre-scan
// the program for subroutines, reset the call levels, begin the program, run
// every line, end the program. For drivers that run a whole program at once
// (the developers' runner, benchmarks); the motion engine runs the same steps
// one line per turn.

namespace Interpreter
{
class InterpCls;

/// -1 when the program ran to its end and program end succeeded (tables and
/// parameters saved when the setup asks for it); otherwise the code that
/// stopped it, with the error recorded (InterpCls::GetErrorText).
int RunProgram(InterpCls& interp);
}
