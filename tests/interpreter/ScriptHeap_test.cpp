// The engine heap on its own: its memory cap, and entries that are refused or
// cut short.
#include "interpreter/script/ScriptHeap.h"
#include <gtest/gtest.h>
#include <atomic>
#include <string>

namespace
{
duk_ret_t Evaluate(duk_context* ctx, void* udata)
{
    duk_eval_string_noresult(ctx, static_cast<const char*>(udata));
    return 0;
}

ScriptHeap::Outcome Enter(ScriptHeap& heap, const char* script, std::string& message)
{
    char text[ScriptHeap::messageSize];
    const ScriptHeap::Outcome outcome = heap.Enter(&Evaluate, const_cast<char*>(script), text, sizeof(text));
    message = text;
    return outcome;
}
}

// A script that keeps allocating meets the cap as a catchable error instead of
// taking the machine's memory; the heap stays usable.
TEST(ScriptHeap, TheMemoryCapIsAScriptError)
{
    std::atomic<bool> stop{ false };
    const size_t cap = size_t(2) << 20;
    ScriptHeap heap(nullptr, &stop, cap);
    ASSERT_TRUE(heap.IsValid());
    std::string message;
    EXPECT_EQ(Enter(heap, "var keep = []; for (;;) keep.push(new Array(1000).join('x') + keep.length);", message),
              ScriptHeap::Outcome::Failed);
    EXPECT_EQ(message, "Error: alloc failed");
    EXPECT_LE(heap.MemoryInUse(), cap);
    EXPECT_FALSE(heap.IsBroken());
    EXPECT_EQ(Enter(heap, "keep = null; var small = [1, 2, 3].join();", message), ScriptHeap::Outcome::Done) << message;
}

// The engine reports running out of memory while it builds a heap as a fatal
// error; that must give an unusable heap, not end the process.
TEST(ScriptHeap, ACapTooSmallForTheHeapGivesAnInvalidHeap)
{
    std::atomic<bool> stop{ false };
    ScriptHeap heap(nullptr, &stop, 16 * 1024);
    EXPECT_FALSE(heap.IsValid());
    EXPECT_EQ(heap.MemoryInUse(), 0u);
    std::string message;
    EXPECT_EQ(Enter(heap, "1", message), ScriptHeap::Outcome::Failed);
    EXPECT_EQ(message, "Context not valid");
}

TEST(ScriptHeap, AStopRequestedBeforeTheEntryRunsNothing)
{
    std::atomic<bool> stop{ true };
    ScriptHeap heap(nullptr, &stop);
    std::string message;
    EXPECT_EQ(Enter(heap, "1", message), ScriptHeap::Outcome::Stopped);
    EXPECT_FALSE(heap.IsBroken());
    stop = false;
    EXPECT_EQ(Enter(heap, "1", message), ScriptHeap::Outcome::Done);
}

TEST(ScriptHeap, ABrokenHeapIsNeverEnteredAgain)
{
    std::atomic<bool> stop{ false };
    ScriptHeap heap(nullptr, &stop);
    duk_context* ctx = heap.Context();
    duk_push_c_function(ctx, [](duk_context* x) -> duk_ret_t { duk_fatal(x, "gone"); return 0; }, 0);
    duk_put_global_string(ctx, "Boom");
    std::string message;
    EXPECT_EQ(Enter(heap, "Boom()", message), ScriptHeap::Outcome::Fatal);
    EXPECT_EQ(message, "gone");
    EXPECT_TRUE(heap.IsBroken());
    EXPECT_EQ(Enter(heap, "1", message), ScriptHeap::Outcome::Failed);
    EXPECT_EQ(message, "Context not valid");
}
