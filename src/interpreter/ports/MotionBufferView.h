#pragma once
// What the interpreter asks of the motion engine's ring buffer: the program
// line of the record in a buffer slot (the system parameter _line, read with
// the slot the controller is executing). The motion engine installs its buffer
// behind this interface; while none is installed every slot answers -1.
//
// Threads: Install runs on the message thread; GetLineOfIndex is called from
// whatever thread runs an interpreter.

class MotionBufferView
{
public:
    virtual ~MotionBufferView() = default;
    /// The program line of the record in slot `index`, -1 when out of range.
    virtual int GetLineOfIndex(int index) = 0;

    /// The program line through the installed buffer, -1 without one.
    static int LineOfIndex(int index);
    /// Installs a view (null removes it); the caller keeps ownership.
    static void Install(MotionBufferView* view);
};
