#pragma once
// What the line executor asks of its interpreter as a whole, beyond the parts
// in its context: the main program's text (a subroutine defined in the
// program runs from it), the positions taken from the controller at program
// begin and at a run's first line, and the parameter file written at program
// end. The interpreter is the one implementation.
//
// Threads: the interpreter's own thread.

namespace Interpreter
{
class LineListCls;

class ExecHost
{
public:
    /// The program being run; null before Init gave one.
    virtual LineListCls* GetProgram() const = 0;
    /// Planned, machine and work positions from the live machine position;
    /// `changed` tells whether the planned one moved. 0, or an error code.
    virtual int UpdateStatePositions(bool& changed) = 0;
    /// Writes the persistent parameters: false when the file could not be
    /// written.
    virtual bool SaveParameters() = 0;
    /// The parameter file SaveParameters writes (empty when none).
    virtual const wchar_t* GetParameterFile() const = 0;

protected:
    ~ExecHost() = default;
};
}
