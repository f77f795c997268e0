#pragma once
// What a script context's Program group reaches in the interpreter that owns
// it: the state whose numbered and named parameters scripts read and write,
// and the message of the error a refused system-parameter write recorded
// (thrown to the script). The interpreter is the one implementation; a
// context without an owner has no parameters to reach.
//
// Threads: the interpreter's own thread, which runs its scripts.

class InterpState;

namespace Interpreter
{
class ScriptOwner
{
public:
    virtual InterpState& GetState() = 0;
    /// The recorded error's message, cut to `size` bytes with the terminator.
    virtual void GetErrorMessage(char* buffer, int size) const = 0;

protected:
    ~ScriptOwner() = default;
};
}
