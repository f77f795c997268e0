#pragma once
// What a script context's Program group reaches in the interpreter that owns
// it: the state whose numbered and named parameters scripts read and write,
// the message of the error a refused system-parameter write recorded (thrown
// to the script), and which files a program's script may Include. The interpreter is the one implementation; a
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
    /// Whether a script of the program may evaluate the file `path` (UTF-8)
    /// names; when it may, the file's full path (UTF-8, of at most `size`
    /// bytes with the terminator) into `resolved`, which is what is read.
    virtual bool MayInclude(const char* path, char* resolved, int size) const = 0;

protected:
    ~ScriptOwner() = default;
};
}
