#include "HeadlessMachine.h"
#include <chrono>
#include <cstdio>
#include <cwchar>
#include <thread>
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "interpreter/ControllerStateView.h"
#include "interpreter/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "interpreter/LineListCls.h"
#include "interpreter/MotionBufferView.h"
#include "motion/MotionInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/kinematics/KinematicsInstances.h"
#include "motion/kinematics/KinematicsItem.h"
#include "motion/record/MotionCtrl.h"

namespace vtrun
{
namespace
{
std::wstring Wide(const juce::File& f)
{
    const juce::String path = f.getFullPathName();
    return std::wstring(reinterpret_cast<const wchar_t*>(path.toUTF32().getAddress()));
}

juce::File ProfileFolder(const char* profile)
{
    return juce::File::getCurrentWorkingDirectory().getChildFile(profile);
}
}

bool PrepareSettingsAndInterpreter(const char* profile, Interpreter::InterpCls& global,
                                   std::unique_ptr<MySettings>& store, const char* who)
{
    if (profile != nullptr)
    {
        store = std::make_unique<MySettings>(ProfileFolder(profile).getChildFile("Settings.settings"), "Settings");
        if (!store->loadedOk)
        {
            std::fprintf(stderr, "%s: %s: the settings file cannot be read\n", who, profile);
            return false;
        }
        store->saveDelay = -1;
        MySettingsInstance = store.get();
    }
    SettingsData::Load();
    MySettingsInstance = nullptr;
    if (profile != nullptr)
    {
        // The profile's "Logs" folder is where log and probe files of comment
        // commands may go, as in the application.
        const juce::File folder = ProfileFolder(profile);
        const juce::String parent = folder.getParentDirectory().getFullPathName() + "/";
        const juce::String name = folder.getFileName();
        std::wcsncpy(SettingsDataInstance.profilesFolder, parent.toWideCharPointer(), 4096);
        std::wcsncpy(SettingsDataInstance.profileName, name.toWideCharPointer(), 4096);
    }
    global.Init(nullptr, nullptr, nullptr);
    std::wstring parameters;
    if (profile != nullptr)
    {
        const juce::File folder = ProfileFolder(profile);
        global.setup.coordSystems.Load(Wide(folder.getChildFile("CoordinateSystem.txt")).c_str());
        global.setup.tools.Load(Wide(folder.getChildFile("ToolTable.txt")).c_str());
        parameters = Wide(folder.getChildFile("Parameters.txt"));
    }
    global.setup.searchPaths.FreeAll();
    global.setup.AddSearchPaths(SettingsDataInstance.gcodeSubprocedureFolders);
    if (profile != nullptr)
        global.setup.AddSearchPaths(Wide(ProfileFolder(profile).getChildFile("Scripts")).c_str());
    // Declares the system parameters; without a profile there is no file.
    global.LoadParameters(parameters.c_str());
    return true;
}

bool HeadlessMachine::Start(const char* profile)
{
    InitCodeTables();
    KinematicsItem::RegisterServices();
    auto interp = std::make_unique<Interpreter::InterpCls>();
    // The settings come first: every object below reads them.
    if (!PrepareSettingsAndInterpreter(profile, *interp, store, "vtrun run"))
        return false;
    started = true;

    KinematicsItem* entry = KinematicsItem::GetCurrent();
    KinematicsInstanceReplace(entry->Create());
    KinematicsInstanceSetParams(entry->GetParamValues());

    ControllerStateInstance = new ControllerState();
    ControllerStateView::Install(&ControllerStateInstance->GetParamView());

    MotionEngineInstance = new MotionEngine();
    MotionCtrlInstance = MotionEngineInstance;
    MotionBufferView::Install(&MotionEngineInstance->GetBufferView());

    // As the main window prepares it: every run of this interpreter drives the machine.
    MotionEngine::SetMachineRunOptions(interp->setup);
    Interpreter::ProgramStoreInstance = new Interpreter::LineListCls();
    Interpreter::InterpreterInstance = interp.release();
    return true;
}

bool HeadlessMachine::Open(std::unique_ptr<ControllerBase> controller)
{
    ControllerStateInstance->OpenWith(std::move(controller));
    if (!ControllerStateInstance->IsConnected())
    {
        const std::string why = ControllerStateInstance->GetOpenError();
        std::printf("error: %s\n", why.empty() ? "Controller disconnected!" : why.c_str());
        return false;
    }
    return true;
}

void HeadlessMachine::Stop()
{
    if (!started)
        return;
    started = false;
    if (ControllerStateInstance != nullptr)
        ControllerStateInstance->Close();
    if (MotionEngine* engine = MotionEngineInstance)
    {
        engine->Halt();
        MotionBufferView::Install(nullptr);
        MotionCtrlInstance = nullptr;
        MotionEngineInstance = nullptr;
        delete engine;
    }

    delete Interpreter::InterpreterInstance;
    Interpreter::InterpreterInstance = nullptr;
    delete Interpreter::ProgramStoreInstance;
    Interpreter::ProgramStoreInstance = nullptr;

    ControllerStateView::Install(nullptr);
    delete ControllerStateInstance;
    ControllerStateInstance = nullptr;
    KinematicsInstanceReplace(nullptr);
}
}
