#include "motion/engine/MachineInterpreter.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "motion/engine/MotionEngine.h"
#include <string>

namespace MachineInterpreter
{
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
    // Every run of this interpreter drives the machine.
    MotionEngine::SetMachineRunOptions(global.setup);
}
}
