// Loading the profile's tables names every line it cannot read in the
// application log (the lines stay in their files, and a tool or coordinate
// system they name is refused when used).
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <juce_core/juce_core.h>
#include "core/CoreInstances.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MachineInterpreter.h"

namespace {

struct Log final : LogSink
{
    std::vector<std::string> lines;
    void AddLogLine(const std::string& text, bool) override { lines.push_back(text); }
    void ShowStatusText(const std::string&) override {}
};

void Write(const juce::File& f, const std::string& text)
{
    ASSERT_TRUE(f.replaceWithData(text.data(), text.size()));
}

TEST(MachineInterpreterPrepare, LinesThatCannotBeReadAreLogged)
{
    juce::TemporaryFile temp;
    const juce::File profile = temp.getFile();
    ASSERT_TRUE(profile.createDirectory());
    Write(profile.getChildFile("ToolTable.txt"), "; tools\nT1 D6\nT3 D 2.0 Z-5\n");
    Write(profile.getChildFile("CoordinateSystem.txt"), "N2 X 10\n");
    Write(profile.getChildFile("Parameters.txt"), "; work\n_workoff_x 12,5\n_workoff_y 2\n");
    Log log;
    LogSink* const before = LogSinkInstance;
    LogSinkInstance = &log;
    auto interp = std::make_unique<Interpreter::InterpCls>();
    Interpreter::InterpreterInstance = interp.get();
    MachineInterpreter::Prepare(profile);
    Interpreter::InterpreterInstance = nullptr;
    LogSinkInstance = before;
    profile.deleteRecursively();
    EXPECT_EQ(log.lines, (std::vector<std::string>{
                             "CoordinateSystem.txt: line 1 can not be read and is kept as it is: N2 X 10",
                             "ToolTable.txt: line 3 can not be read and is kept as it is: T3 D 2.0 Z-5",
                             "Parameters.txt: line 2 can not be read and is kept as it is: _workoff_x 12,5",
                         }));
    EXPECT_NE(interp->setup.tools.Unreadable(3), nullptr);
    EXPECT_EQ(interp->state.modal.workOffset.axis[1], 2);
}
}
