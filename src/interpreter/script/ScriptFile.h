#pragma once
// Reads a script file for evaluation (the engine's file helper, written here):
// the whole file as UTF-8 text in memory of the script heap.
//
// Only a regular file is read. A directory, a FIFO or a device (/dev/zero,
// /dev/stdin) would fail, block the interpreter's thread for ever or never
// end, so they are refused as files that cannot be opened. The file is opened
// without blocking and checked on the open descriptor, so what is checked is
// what is read. Nothing is ever written.
//
// Text that is not valid UTF-8 is taken as the program's code page.
//
// Threads: any; the heap belongs to the calling thread's script.

#include <cstddef>

class ScriptHeap;

class ScriptFile
{
public:
    enum Result
    {
        Ok = 0,
        CannotOpen,     // missing, unreadable, or not a regular file
        TooLarge,       // more than the heap's memory cap allows
        ReadFailed
    };

    /// Reads `path` into memory of `heap` (Release it with heap.Release);
    /// `text` is null unless the result is Ok.
    static Result Read(ScriptHeap& heap, const char* path, char*& text, size_t& length);
    /// The message of a result, with "%s" for the path.
    static const char* Message(Result result);
};
