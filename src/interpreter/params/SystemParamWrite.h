#pragma once
// Which interpreter command a write to a system parameter stands for: a
// program that assigns 20 to _units does what G20 does, one that assigns 5 to
// _home2_z does what G30.1 Z5 does. Pure: builds the command, runs nothing.
//
// Values are matched as the G or M number they select: "rounded" is rounded
// to the nearest whole number (halves away from zero) and compared exactly;
// the arc and rotary distance modes must lie within 1e-13 of 90.1 / 91.1 and
// 90.2 / 91.2; a switch is on when |value| >= 1e-13.

#include "interpreter/state/InterpCommand.h"

class SystemParamWrite
{
public:
    enum Result
    {
        ReadOnly = -1,      // not a writable parameter: the write changes nothing
        Refused = 0,        // writable, but the value selects nothing
        Built = 1           // `command` holds what the write stands for
    };

    /// The command for writing `value` to the parameter in `slot`; `command`
    /// comes in made for the right line and is filled in place. The work
    /// offsets (stored directly, no command) are ReadOnly here. `inchMode`:
    /// the modal units are inches; a written length is millimetres all the
    /// same, so a home position is handed to the handler (which reads its
    /// words in program units) already divided by 25.4.
    static Result Build(int slot, double value, bool inchMode, InterpCommand& command);
};
