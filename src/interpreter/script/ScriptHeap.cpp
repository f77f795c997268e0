/*
 * Runs engine code on memory it tracks itself and brings fatal errors and stops back to a jump
 * point. The constructor passes `this` to the engine as its user data, which is how the static
 * callbacks find their heap. Enter pushes an entry on `top`, registers it and runs the body;
 * EngineFatal, a stop check or the signal handler may then jump back into Enter, which marks the
 * heap broken and unwinds the entry. ReleaseAll frees whatever is still listed.
 */
#include "interpreter/script/ScriptHeap.h"
#include <juce_core/juce_core.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

// A thread that runs a script and is asked to exit (juce::Thread's
// signalThreadShouldExit, as every worker's stop does) ends the script it
// runs; other threads' use of the same context is not stopped.
struct ScriptHeap::ExitWatch : juce::Thread::Listener
{
    ExitWatch(juce::Thread* t, ScriptInterrupter::Entry* e) : thread(t), entry(e) {}
    void exitSignalSent() override { ScriptInterrupter::RequestLeave(*entry, 1000); }
    juce::Thread* thread;
    ScriptInterrupter::Entry* entry;
};

namespace
{
void CopyText(const char* text, char* out, int size)
{
    if (out == nullptr || size <= 0) return;
    std::snprintf(out, static_cast<size_t>(size), "%s", text != nullptr ? text : "");
}
}

ScriptHeap::ScriptHeap(void* owner, const std::atomic<bool>* stop, size_t memoryLimit)
    : owner(owner), stop(stop), limit(memoryLimit)
{
    // The engine reports some failures while it builds a heap (no memory left
    // under the cap) as fatal errors: they come back here as an invalid heap.
    ScriptInterrupter::Entry entry;
    // This entry is never registered, so its thread is set by hand; EngineFatal compares it before
    // jumping.
    entry.thread = pthread_self();
    entry.stop = stop;
    // Makes StopIfRequested return at once, so a pending stop does not cut the building short.
    creating = true;
    top = &entry;
    if (sigsetjmp(entry.jump, 1) == 0)
        context = duk_create_heap(&EngineAlloc, &EngineRealloc, &EngineFree, this, &EngineFatal);
    else
        ReleaseAll();
    top = nullptr;
    creating = false;
}

ScriptHeap::~ScriptHeap()
{
    ReleaseAll();
}

ScriptHeap* ScriptHeap::From(duk_context* ctx)
{
    duk_memory_functions functions;
    duk_get_memory_functions(ctx, &functions);
    return static_cast<ScriptHeap*>(functions.udata);
}

void ScriptHeap::CheckStop(duk_context* ctx)
{
    From(ctx)->StopIfRequested();
}

void ScriptHeap::StopIfRequested()
{
    if (creating || top == nullptr || !ScriptInterrupter::Wanted(*top)) return;
    if (!pthread_equal(top->thread, pthread_self())) return;
    ScriptInterrupter::Leave(*top, ScriptInterrupter::Stopped);
}

ScriptHeap::Outcome ScriptHeap::Enter(duk_safe_call_function body, void* user, char* message, int size)
{
    CopyText("", message, size);
    if (context == nullptr || broken)
    {
        CopyText("Context not valid", message, size);
        return Outcome::Failed;
    }
    // Nothing has run yet, so the heap is not marked broken and can be entered again once the
    // request is gone.
    if (stop->load() || juce::Thread::currentThreadShouldExit()) return Outcome::Stopped;

    ScriptInterrupter::Entry entry;
    entry.stop = stop;
    entry.outer = top;
    const bool outermost = top == nullptr;
    // The watch starts before Register: an exit request in between sets `leave`, which the next
    // stop check sees.
    if (outermost) WatchThreadExit(&entry);
    ScriptInterrupter::Register(entry);
    top = &entry;

    Outcome outcome;
    if (sigsetjmp(entry.jump, 1) == 0)
    {
        // The call leaves exactly one value on the stack, the result or the error, so the single
        // pop below balances both cases.
        const duk_int_t rc = duk_safe_call(context, body, user, 0, 1);
        if (rc != DUK_EXEC_SUCCESS) CopyText(duk_safe_to_string(context, -1), message, size);
        duk_pop(context);
        outcome = rc == DUK_EXEC_SUCCESS ? Outcome::Done : Outcome::Failed;
    }
    else
    {
        broken = true;
        outcome = entry.reason == ScriptInterrupter::Fatal ? Outcome::Fatal : Outcome::Stopped;
        if (outcome == Outcome::Fatal) CopyText(fatalMessage, message, size);
    }
    // The entry lives in this stack frame, so its slot and `top` must let go of it before the
    // function returns or jumps outward.
    ScriptInterrupter::Unregister(entry);
    top = entry.outer;
    if (outermost) WatchThreadExit(nullptr);
    // An inner entry of a broken heap cannot return into the engine frames of
    // the outer one: they are as broken as the heap.
    if (broken && top != nullptr) LeaveToOuter(entry);
    return outcome;
}

void ScriptHeap::LeaveToOuter(ScriptInterrupter::Entry& entry)
{
    // With entry B inside A, a stop in B makes B's Enter point `top` at A and jump there with the
    // same reason, so A's Enter also reports Stopped.
    ScriptInterrupter::Leave(*top, static_cast<ScriptInterrupter::Reason>(entry.reason));
}

void ScriptHeap::WatchThreadExit(ScriptInterrupter::Entry* entry)
{
    if (entry != nullptr)
    {
        juce::Thread* thread = juce::Thread::getCurrentThread();
        if (thread == nullptr) return;
        exitWatch = new ExitWatch(thread, entry);
        thread->addListener(exitWatch);
    }
    else if (exitWatch != nullptr)
    {
        exitWatch->thread->removeListener(exitWatch);
        delete exitWatch;
        exitWatch = nullptr;
    }
}

void ScriptHeap::EngineFatal(void* udata, const char* message)
{
    auto* heap = static_cast<ScriptHeap*>(udata);
    if (heap != nullptr && heap->top != nullptr && pthread_equal(heap->top->thread, pthread_self()))
    {
        CopyText(message, heap->fatalMessage, messageSize);
        ScriptInterrupter::Leave(*heap->top, ScriptInterrupter::Fatal);
    }
    // Only a caller that bypassed Enter gets here; the engine cannot go on.
    std::fprintf(stderr, "Fatal script engine error outside a script call: %s\n", message != nullptr ? message : "");
    std::abort();
}

// ---- allocator

void ScriptHeap::Link(Block* block)
{
    block->prev = nullptr;
    block->next = blocks;
    if (blocks != nullptr) blocks->prev = block;
    blocks = block;
    used += block->size;
}

void ScriptHeap::Unlink(Block* block)
{
    if (block->prev != nullptr) block->prev->next = block->next;
    else blocks = block->next;
    if (block->next != nullptr) block->next->prev = block->prev;
    used -= block->size;
}

void ScriptHeap::ReleaseAll()
{
    while (blocks != nullptr)
    {
        Block* next = blocks->next;
        std::free(blocks);
        blocks = next;
    }
    used = 0;
    context = nullptr;
}

void* ScriptHeap::Allocate(size_t size)
{
    // Written as a subtraction so that a huge size cannot wrap: with limit 100 and used 90, 10
    // passes and 11 is refused. Block headers are not counted.
    if (size > limit - used) return nullptr;
    auto* block = static_cast<Block*>(std::malloc(sizeof(Block) + size));
    if (block == nullptr) return nullptr;
    block->size = size;
    Link(block);
    return block + 1;
}

void ScriptHeap::Release(void* pointer)
{
    if (pointer == nullptr) return;
    Block* block = static_cast<Block*>(pointer) - 1;
    Unlink(block);
    std::free(block);
}

void* ScriptHeap::EngineAlloc(void* udata, duk_size_t size)
{
    auto* heap = static_cast<ScriptHeap*>(udata);
    // The check comes before the list is touched, so a jump from it leaves the list whole for
    // ReleaseAll.
    heap->StopIfRequested();
    return heap->Allocate(size);
}

void* ScriptHeap::EngineRealloc(void* udata, void* pointer, duk_size_t size)
{
    auto* heap = static_cast<ScriptHeap*>(udata);
    if (pointer == nullptr) return EngineAlloc(udata, size);
    if (size == 0)
    {
        heap->Release(pointer);
        return nullptr;
    }
    heap->StopIfRequested();
    Block* block = static_cast<Block*>(pointer) - 1;
    const size_t old = block->size;
    // Only the growth counts: with limit 100 and used 90, a block of 20 may grow to 30 but not to
    // 31.
    if (size > old && size - old > heap->limit - heap->used) return nullptr;
    // realloc may move the block, so its neighbours must not point at it meanwhile; on failure the
    // old block is still valid and goes back with its old size.
    heap->Unlink(block);
    auto* moved = static_cast<Block*>(std::realloc(block, sizeof(Block) + size));
    if (moved == nullptr)
    {
        heap->Link(block);
        return nullptr;
    }
    moved->size = size;
    heap->Link(moved);
    return moved + 1;
}

void ScriptHeap::EngineFree(void* udata, void* pointer)
{
    static_cast<ScriptHeap*>(udata)->Release(pointer);
}
