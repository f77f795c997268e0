#pragma once
// What the interpreter asks of the motion engine's ring buffer: the program
// line of the record in a buffer slot (the system parameter _line, read with
// the slot the controller is executing). The motion engine's buffer implements
// it; start-up publishes it as MotionBufferViewInstance (InterpreterInstances.h);
// while that is null every slot answers -1.
//
// Threads: published on the message thread; GetLineOfIndex is called from
// whatever thread runs an interpreter.

class MotionBufferView
{
public:
    virtual ~MotionBufferView() = default;
    /// The program line of the record in slot `index`, -1 when out of range.
    virtual int GetLineOfIndex(int index) = 0;

    /// The program line through the published buffer, -1 without one.
    static int LineOfIndex(int index);
};
