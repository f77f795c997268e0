#pragma once
// The motion record belongs to the motion subsystem; the interpreter only
// passes pointers to it through its motion callback.
namespace MotionCmd { struct Data; }
