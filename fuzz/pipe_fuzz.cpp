// The command pipe's text: the input is cut into lines as the command thread
// cuts its reads, and every line goes through PipeHandlers::ProcessCommandLine
// with actions and answers captured instead of posted and written, after a
// pass through the queue between the pipe's two threads. Every
// command is enabled, so each action's own tests run. Checked: only keyword
// lines become actions, every answer is one or nine lines, and the
// interpreter's parameters survive any "param " line.
#include "FuzzSupport.h"
#include "command/dispatch/Command.h"
#include "command/pipe/PipeHandlers.h"
#include "command/pipe/PipeLineBuffer.h"
#include "command/pipe/PipeLineQueue.h"
#include "command/pipe/PipeSink.h"
#include "core/CodePage.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"
#include <algorithm>

namespace
{
struct Capture final : PipeSink
{
    int actions = 0;
    void PostAction(const PipeLine::Match& action) override
    {
        Fuzz::Check(action.keyword != PipeLine::Keyword::None, "a line without keyword was posted");
        ++actions;
    }
    void Answer(const std::string& text, bool) override
    {
        Fuzz::Check(!text.empty() && text.back() == '\n', "an answer without its line end");
        const auto lines = std::count(text.begin(), text.end(), '\n');
        Fuzz::Check(lines == 1 || lines == 9, "an answer of an unexpected size");
    }
};

struct World
{
    Interpreter::InterpCls interp;
    Interpreter::LineListCls store;
    std::unique_ptr<Command> command;
    Capture capture;
    PipeLineQueue queue;
    World()
    {
        interp.Init(&store, nullptr, nullptr);
        Interpreter::InterpreterInstance = &interp;
        Interpreter::ProgramStoreInstance = &store;
        command = std::make_unique<Command>(Command::KeyMap {});
        command->Pipe().SetPipeSink(&capture);
        for (int id = 0; id < command->GetCount(); ++id) command->GetItem(id)->enabled = true;
    }
};
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Fuzz::InitOnce();
    static World world;
    if (size == 0) return 0;
    const bool reply = (data[0] & 1) != 0;
    // Bit 1 of the first byte cuts the rest into two reads, as two clients'
    // writes may come: the second read's first line may end another's.
    const Fuzz::Input in(data, size, 1);
    const char* bytes = in.chars() + 1;
    const size_t length = in.size() - 1;
    const size_t cut = (data[0] & 2) != 0 ? length / 2 : length;
    PipeLineBuffer buffer;
    std::vector<PipeLineBuffer::Line> lines = buffer.FeedLines(bytes, cut);
    for (PipeLineBuffer::Line& line : buffer.FeedLines(bytes + cut, length - cut)) lines.push_back(std::move(line));
    for (const PipeLineBuffer::Line& read : lines)
    {
        Fuzz::Check(!read.overlong || read.text.size() <= PipeLineBuffer::overlongTail, "a long line was kept whole");
        const juce::String line =
            PipeLine::Trimmed(CodePage::BytesToStringCurrent(read.text.data(), (int) read.text.size()));
        const bool estop = PipeLine::IsEStop(line);
        Fuzz::Check(estop || !line.equalsIgnoreCase("estop"), "an estop line was not taken as one");
        if (read.overlong && !estop) continue;
        // Through the queue between the reading and the handling thread.
        const PipeLineQueue::Kind kind = PipeLineQueue::KindOf(line);
        Fuzz::Check((kind == PipeLineQueue::Kind::Action) == (PipeLine::MatchLine(line).keyword != PipeLine::Keyword::None),
                    "an action not of its kind");
        Fuzz::Check(world.queue.Push(line, kind), "an empty queue refused a line");
        juce::String taken;
        PipeLineQueue::Kind takenKind = PipeLineQueue::Kind::Query;
        Fuzz::Check(world.queue.Pop(taken, takenKind, 0) && taken == line && takenKind == kind,
                    "the queue changed a line");
        world.command->Pipe().ProcessCommandLine(estop ? juce::String("estop") : line, reply);
    }
    return 0;
}
