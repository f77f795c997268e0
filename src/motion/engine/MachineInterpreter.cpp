#include "motion/engine/MachineInterpreter.h"
#include "motion/engine/EngineSettings.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/TranslationFormat.h"
#include "interpreter/tables/TableFileLine.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MotionEngine.h"
#include <string>

namespace MachineInterpreter
{
namespace
{
bool Comment(const std::string& text)
{
    const size_t start = text.find_first_not_of(" \t\r\n");
    return start == std::string::npos || text[start] == ';';
}

// The lines a profile file holds that could not be read: they are kept in the
// file, and a tool or coordinate system they name is refused when used, but
// the operator learns of them when the profile is loaded.
void LogLineNotRead(const char* file, int number, const std::string& text, std::vector<std::string>& logged)
{
    logged.push_back(LineNotReadMessage(file, number, text));
    AppServices::LogAdd(logged.back());
}

void SetSearchPaths(InterpSetup& setup, const juce::File& profileFolder)
{
    setup.searchPaths.FreeAll();
    setup.AddSearchPaths(EngineSettings::Current().gcodeSubprocedureFolders);
    if (profileFolder != juce::File())
        setup.AddSearchPaths(profileFolder.getChildFile("Scripts").getFullPathName().toWideCharPointer());
}

void LogKept(const char* file, const KeptTableLines& kept, std::vector<std::string>& logged)
{
    for (const KeptTableLines::Line& l : kept.All())
        if (!Comment(l.text)) LogLineNotRead(file, l.number, l.text, logged);
}
}

std::string LineNotReadMessage(const char* file, int number, const std::string& text)
{
    // The line is the file's raw bytes, which need not be UTF-8.
    const std::string shown = ShortLineText(text);
    const juce::String line =
        InterpText::BytesToString(shown.data(), static_cast<int>(shown.size()), InterpText::programCodePage);
    return Translation::TrFormat("%s: line %d can not be read and is kept as it is: %s",
                                 { file, juce::String(number), line })
        .toStdString();
}

std::vector<std::string> Prepare(const juce::File& profileFolder)
{
    std::vector<std::string> logged;
    if (Interpreter::InterpreterInstance == nullptr) return logged;
    Interpreter::InterpCls& global = *Interpreter::InterpreterInstance;
    auto wide = [](const juce::File& file) { return std::wstring(file.getFullPathName().toWideCharPointer()); };
    const bool hasProfile = profileFolder != juce::File();
    global.Init(nullptr, nullptr, nullptr);
    std::wstring parameters;
    if (hasProfile)
    {
        // A reload holds what the files hold now: an entry since removed
        // from its file must not stay in force.
        global.setup.coordSystems.Clear();
        global.setup.tools.Clear();
        global.setup.coordSystems.Load(wide(profileFolder.getChildFile("CoordinateSystem.txt")).c_str());
        global.setup.tools.Load(wide(profileFolder.getChildFile("ToolTable.txt")).c_str());
        parameters = wide(profileFolder.getChildFile("Parameters.txt"));
    }
    SetSearchPaths(global.setup, profileFolder);
    // Declares the system parameters also when there is no file.
    global.LoadParameters(parameters.c_str());
    if (hasProfile)
    {
        LogKept("CoordinateSystem.txt", global.setup.coordSystems.Kept(), logged);
        LogKept("ToolTable.txt", global.setup.tools.Kept(), logged);
        for (const auto& line : global.ParameterLinesNotRead())
            LogLineNotRead("Parameters.txt", line.first, line.second, logged);
    }
    // Every run of this interpreter drives the machine.
    MotionEngine::SetMachineRunOptions(global.setup);
    return logged;
}

void ApplySettings(const juce::File& profileFolder)
{
    if (Interpreter::InterpreterInstance == nullptr) return;
    InterpSetup& setup = Interpreter::InterpreterInstance->setup;
    SetSearchPaths(setup, profileFolder);
    MotionEngine::SetMachineRunOptions(setup);
}
}
