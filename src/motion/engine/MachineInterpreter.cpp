#include "motion/engine/MachineInterpreter.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "core/AppServices.h"
#include "core/CoreInstances.h"
#include "core/TranslationTable.h"
#include "interpreter/tables/TableFileLine.h"
#include <cstdio>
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
void LogLineNotRead(const char* file, int number, const std::string& text)
{
    const juce::String format = TranslationTableInstance != nullptr
        ? TranslationTableInstance->Translate("%s: line %d can not be read and is kept as it is: %s")
        : juce::String("%s: line %d can not be read and is kept as it is: %s");
    char message[512];
    std::snprintf(message, sizeof(message), format.toRawUTF8(), file, number, ShortLineText(text).c_str());
    AppServices::LogAdd(message);
}

void LogKept(const char* file, const KeptTableLines& kept)
{
    for (const KeptTableLines::Line& l : kept.All())
        if (!Comment(l.text)) LogLineNotRead(file, l.number, l.text);
}
}

void Prepare(const juce::File& profileFolder)
{
    if (Interpreter::InterpreterInstance == nullptr) return;
    Interpreter::InterpCls& global = *Interpreter::InterpreterInstance;
    auto wide = [](const juce::File& file) { return std::wstring(file.getFullPathName().toWideCharPointer()); };
    const bool hasProfile = profileFolder != juce::File();
    global.Init(nullptr, nullptr, nullptr);
    std::wstring parameters;
    if (hasProfile)
    {
        global.setup.coordSystems.Load(wide(profileFolder.getChildFile("CoordinateSystem.txt")).c_str());
        global.setup.tools.Load(wide(profileFolder.getChildFile("ToolTable.txt")).c_str());
        parameters = wide(profileFolder.getChildFile("Parameters.txt"));
    }
    global.setup.searchPaths.FreeAll();
    global.setup.AddSearchPaths(SettingsDataInstance.gcodeSubprocedureFolders);
    if (hasProfile) global.setup.AddSearchPaths(wide(profileFolder.getChildFile("Scripts")).c_str());
    // Declares the system parameters also when there is no file.
    global.LoadParameters(parameters.c_str());
    if (hasProfile)
    {
        LogKept("CoordinateSystem.txt", global.setup.coordSystems.Kept());
        LogKept("ToolTable.txt", global.setup.tools.Kept());
        for (const auto& line : global.ParameterLinesNotRead()) LogLineNotRead("Parameters.txt", line.first, line.second);
    }
    // Every run of this interpreter drives the machine.
    MotionEngine::SetMachineRunOptions(global.setup);
}
}
