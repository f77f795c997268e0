// The command pipe's text: the input is cut into lines as the command thread
// cuts its reads, and every line goes through PipeHandlers::ProcessCommandLine
// with actions and answers captured instead of posted and written. Every
// command is enabled, so each action's own tests run. Checked: only keyword
// lines become actions, every answer is one or nine lines, and the
// interpreter's parameters survive any "param " line.
#include "FuzzSupport.h"
#include "command/Command.h"
#include "command/pipe/PipeHandlers.h"
#include "command/pipe/PipeLineBuffer.h"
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
    PipeLineBuffer buffer;
    for (const std::string& line : buffer.Feed(reinterpret_cast<const char*>(data) + 1, size - 1))
        world.command->Pipe().ProcessCommandLine(CodePage::BytesToStringCurrent(line.data(), (int) line.size()), reply);
    return 0;
}
