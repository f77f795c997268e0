#pragma once
// One JavaScript engine heap whose failures stay inside it.
//
// Every entry into the engine goes through Enter, which runs a body under the
// engine's protected call and also sets a jump point: an engine fatal error
// (the engine would otherwise end the process) and a stop request return
// there, and Enter reports them as outcomes. Such a heap is *broken*: its
// internal state is undefined, so it is never called again; the owner drops
// it and makes a new one.
//
// The heap's memory comes from its own allocator, which keeps every block on
// a list. Dropping a heap frees the blocks one by one instead of asking the
// engine to tear itself down, so a broken heap is released completely, and no
// script code (finalizers) runs outside an entry. The allocator also caps the
// heap's memory: past the cap the engine sees an allocation failure and throws
// a catchable RangeError instead of exhausting the machine's memory.
//
// Native functions called by scripts must keep no object with a destructor,
// and no lock, alive across a call into the engine: a stop or a fatal error
// may leave them through such a call without unwinding.
//
// Threads: a heap is used by one thread at a time (the thread of its owner);
// the stop request it watches may be set from any thread.

#include "interpreter/script/ScriptInterrupter.h"
#include <duktape.h>
#include <atomic>
#include <cstddef>

class ScriptHeap
{
public:
    static constexpr size_t defaultMemoryLimit = size_t(256) << 20;
    static constexpr int messageSize = 512;

    enum class Outcome
    {
        Done,       // the body ran to its end
        Failed,     // the body threw: the message holds the error as text
        Fatal,      // the engine raised a fatal error: heap broken, message set
        Stopped     // a stop was requested: heap broken unless it came before the entry
    };

    /// `owner` is handed back by Owner(); `stop` is the owner's stop request
    /// (set from any thread; cleared only by the owner).
    ScriptHeap(void* owner, const std::atomic<bool>* stop, size_t memoryLimit = defaultMemoryLimit);
    ~ScriptHeap();
    ScriptHeap(const ScriptHeap&) = delete;
    ScriptHeap& operator=(const ScriptHeap&) = delete;

    /// False when the engine could not make the heap.
    bool IsValid() const { return context != nullptr; }
    bool IsBroken() const { return broken; }
    duk_context* Context() const { return context; }
    void* Owner() const { return owner; }

    /// Runs `body` (0 arguments, its single result dropped) under protection.
    /// `message` (of `size` bytes, always terminated) receives the error text
    /// of Failed and Fatal outcomes.
    Outcome Enter(duk_safe_call_function body, void* user, char* message, int size);

    /// The heap behind an engine context of ours.
    static ScriptHeap* From(duk_context* ctx);
    /// For native functions, first thing: leaves the running entry when a stop
    /// has been requested.
    static void CheckStop(duk_context* ctx);

    /// Scratch memory for native functions, counted against the cap and freed
    /// with the heap even when an entry is cut short. Null past the cap.
    void* Allocate(size_t size);
    void Release(void* block);
    size_t MemoryInUse() const { return used; }

private:
    struct alignas(16) Block
    {
        Block* prev;
        Block* next;
        size_t size;
    };

    static void* EngineAlloc(void* udata, duk_size_t size);
    static void* EngineRealloc(void* udata, void* ptr, duk_size_t size);
    static void EngineFree(void* udata, void* ptr);
    static void EngineFatal(void* udata, const char* message);

    void StopIfRequested();
    void Link(Block* block);
    void Unlink(Block* block);
    void ReleaseAll();
    /// Starts (entry given) or ends (null) watching the thread's exit request.
    void WatchThreadExit(ScriptInterrupter::Entry* entry);
    [[noreturn]] void LeaveToOuter(ScriptInterrupter::Entry& entry);

    void* owner;
    const std::atomic<bool>* stop;
    size_t limit;
    size_t used = 0;
    Block* blocks = nullptr;
    duk_context* context = nullptr;
    ScriptInterrupter::Entry* top = nullptr;    // innermost running entry
    bool broken = false;
    bool creating = false;
    char fatalMessage[messageSize] = {};
    struct ExitWatch;
    ExitWatch* exitWatch = nullptr;
};
