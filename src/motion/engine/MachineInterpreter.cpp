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
#include "motion/engine/MotionInstances.h"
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

void LogKept(const char* file, bool tools, const KeptTableLines& kept, FileNotes& notes)
{
    for (const KeptTableLines::Line& l : kept.All())
    {
        if (l.supersededEntry >= 0)
        {
            notes.definedAgain.push_back(DefinedAgainMessage(file, tools, l));
            AppServices::LogAdd(notes.definedAgain.back());
        }
        else if (!Comment(l.text))
            LogLineNotRead(file, l.number, l.text, notes.notRead);
    }
}

juce::String Shown(const std::string& text)
{
    // The line is the file's raw bytes, which need not be UTF-8.
    const std::string shown = ShortLineText(text);
    return InterpText::BytesToString(shown.data(), static_cast<int>(shown.size()), InterpText::programCodePage);
}
}

std::string DefinedAgainMessage(const char* file, bool tools, const KeptTableLines::Line& l)
{
    // Which of two definitions a machine uses must never be a surprise: the
    // later one, as always, and the earlier one is named.
    const char* format = tools ? "%s: line %d is not used: tool %d is defined again on line %d (line %d is kept in "
                                 "the file): %s"
                               : "%s: line %d is not used: coordinate system %d is defined again on line %d (line %d "
                                 "is kept in the file): %s";
    return Translation::TrFormat(format, { file, juce::String(l.number), juce::String(l.supersededEntry),
                                           juce::String(l.laterNumber), juce::String(l.number), Shown(l.text) })
        .toStdString();
}

std::string LineNotReadMessage(const char* file, int number, const std::string& text)
{
    return Translation::TrFormat("%s: line %d can not be read and is kept as it is: %s",
                                 { file, juce::String(number), Shown(text) })
        .toStdString();
}

FileNotes Prepare(const juce::File& profileFolder)
{
    FileNotes logged;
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
        LogKept("CoordinateSystem.txt", false, global.setup.coordSystems.Kept(), logged);
        LogKept("ToolTable.txt", true, global.setup.tools.Kept(), logged);
        for (const auto& line : global.ParameterLinesNotRead())
            LogLineNotRead("Parameters.txt", line.first, line.second, logged.notRead);
    }
    // Every run of this interpreter drives the machine.
    MotionEngine::SetMachineRunOptions(global.setup);
    // The offsets just loaded (a G92 kept from the last session) are in
    // force now: what the readouts and the pipe convert with must say so.
    if (MotionEngineInstance != nullptr) MotionEngineInstance->TakeIdleInterpreterState();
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
