#include "app/startup/MachineStartup.h"
#include "core/AppServices.h"
#include "core/FileUtil.h"
#include "import/CSV2GCodeThread.h"
#include "import/Dxf2GCodeThread.h"
#include "import/GCode2CSV.h"
#include "import/GCode2Dxf.h"
#include "import/HPGL2GCodeThread.h"
#include "import/ImportInstances.h"
#include "import/drill/NCDrill2GCodeThread.h"
#include "import/gerber/Gerber2GCodeThread.h"
#include "interpreter/reader/GCodeTables.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/script/KinematicsScript.h"
#include "interpreter/store/LineListCls.h"
#include "kinematics/KinematicsRegistryCatalog.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/KinematicsItem.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MachineInterpreter.h"
#include "record/MotionCtrl.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "controller/LibUsbBus.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include <string>

namespace MachineStartup
{
namespace
{
std::wstring Wide(const juce::File& file)
{
    return file.getFullPathName().toWideCharPointer();
}

// The global interpreter and the program store exist before anything that
// could run a program; the machine's transformation is the interpreter's own.
void CreateInterpreter()
{
    InitCodeTables();
    Interpreter::ProgramStoreInstance = new Interpreter::LineListCls();
    Interpreter::InterpreterInstance = new Interpreter::InterpCls();
    ProgramTransformInstance = &Interpreter::InterpreterInstance->transform;
}

void DeleteInterpreter()
{
    DeleteKinematicsScript();
    ProgramTransformInstance = nullptr;
    delete Interpreter::InterpreterInstance;
    Interpreter::InterpreterInstance = nullptr;
    delete Interpreter::ProgramStoreInstance;
    Interpreter::ProgramStoreInstance = nullptr;
}

// The kinematics registry; the settings record reads its names and
// parameters through the catalogue.
void CreateKinematics()
{
    KinematicsCatalogInstance = new KinematicsRegistryCatalog();
}

void DeleteKinematics()
{
    delete KinematicsCatalogInstance;
    KinematicsCatalogInstance = nullptr;
}

// The current kinematics the settings record names (the trivial one when it
// names none that is registered), with the parameters the store keeps.
void CreateCurrentKinematics()
{
    SettingsData::LoadKinematics();
    KinematicsItem* entry = KinematicsItem::GetCurrent();
    KinematicsInstanceReplace(entry != nullptr ? entry->Create() : nullptr);
    if (entry != nullptr) KinematicsInstanceSetParams(entry->GetParamValues());
}

void DeleteCurrentKinematics()
{
    KinematicsInstanceReplace(nullptr);
}

void CreateControllerState()
{
    UsbBusInstance = new LibUsbBus();
    ControllerStateInstance = new ControllerState();
    ControllerStateViewInstance = &ControllerStateInstance->GetParamView();
}

void DeleteControllerState()
{
    ControllerStateViewInstance = nullptr;
    delete ControllerStateInstance;
    ControllerStateInstance = nullptr;
    delete UsbBusInstance;
    UsbBusInstance = nullptr;
}

void CreateMotionEngine()
{
    MotionEngineInstance = new MotionEngine();
    MotionCtrlInstance = MotionEngineInstance;
    MotionBufferViewInstance = &MotionEngineInstance->GetBufferView();
}

// The controller closes first, so nothing the engine's thread still sends
// reaches a controller being taken down, and the simulator's position is back
// in the settings record.
void DeleteMotionEngine()
{
    if (ControllerStateInstance != nullptr) ControllerStateInstance->Close();
    if (MotionEngine* engine = MotionEngineInstance)
    {
        engine->Halt();
        MotionBufferViewInstance = nullptr;
        MotionCtrlInstance = nullptr;
        MotionEngineInstance = nullptr;
        delete engine;
    }
}

// The converter threads, one per kind. At shut-down a running import or
// export is stopped before the program store it uses goes away; one that does
// not stop in time ends the program rather than being waited for without end.
void CreateConverters()
{
    CSV2GCodeThreadInstance = new CSV2GCodeThread();
    Dxf2GCodeThreadInstance = new Dxf2GCodeThread();
    HPGL2GCodeThreadInstance = new HPGL2GCodeThread();
    Gerber2GCodeThreadInstance = new Gerber2GCodeThread();
    NCDrill2GCodeThreadInstance = new NCDrill2GCodeThread();
    GCode2DxfInstance = new GCode2Dxf();
    GCode2CSVInstance = new GCode2CSV();
}

template <class Converter>
void DeleteConverter(Converter*& instance)
{
    Converter* converter = instance;
    instance = nullptr;
    delete converter;
}

void DeleteConverters()
{
    ConverterThread::StopAllForShutdown(ConverterThread::stopWaitMs);
    DeleteConverter(GCode2CSVInstance);
    DeleteConverter(GCode2DxfInstance);
    DeleteConverter(NCDrill2GCodeThreadInstance);
    DeleteConverter(Gerber2GCodeThreadInstance);
    DeleteConverter(HPGL2GCodeThreadInstance);
    DeleteConverter(Dxf2GCodeThreadInstance);
    DeleteConverter(CSV2GCodeThreadInstance);
}

struct Step
{
    void (*create)();
    void (*destroy)();
};

// The start-up order; shut-down runs it backwards. A new machine-side
// subsystem adds its line here: to `steps` when it needs nothing of the
// settings record, else to `motionSteps` (the controller list comes before the
// current kinematics).
const Step steps[] = {
    { CreateInterpreter, DeleteInterpreter },
    { CreateConverters, DeleteConverters },
    { CreateKinematics, DeleteKinematics },
};
const Step motionSteps[] = {
    { CreateCurrentKinematics, DeleteCurrentKinematics },
    { CreateControllerState, DeleteControllerState },
    { CreateMotionEngine, DeleteMotionEngine },
};

int created = 0;
int motionCreated = 0;
}

void Start()
{
    if (created != 0) return;
    for (const Step& step : steps)
    {
        step.create();
        ++created;
    }
}

void StartMotion()
{
    if (created == 0 || motionCreated != 0) return;
    for (const Step& step : motionSteps)
    {
        step.create();
        ++motionCreated;
    }
}

MachineInterpreter::FileNotes PrepareInterpreter(const juce::File& profileFolder)
{
    // Their readers take regular files only, so a FIFO or a device in a
    // table's place holds nothing; it is named, not left to look like an
    // empty table.
    if (profileFolder != juce::File())
        for (const char* name : { "CoordinateSystem.txt", "ToolTable.txt", "Parameters.txt", "Kinematics.txt" })
        {
            const juce::File file = profileFolder.getChildFile(name);
            const std::string kind = FileUtil::NonRegularKind(file.getFullPathName().toStdString());
            if (!kind.empty())
                AppServices::LogAdd((file.getFullPathName() + " is " + juce::String(kind)
                                     + ", not a regular file, and was not read").toStdString());
        }
    return MachineInterpreter::Prepare(profileFolder);
}

bool LoadKinematicsScript(const juce::File& profileFolder)
{
    ScriptContext& context = MakeKinematicsScript();
    if (profileFolder == juce::File()) return true;
    const juce::File file = profileFolder.getChildFile("Kinematics.txt");
    // A profile without a script has nothing that could fail.
    return ::LoadKinematicsScript(context, Wide(file).c_str()) || !file.existsAsFile() || file.getSize() == 0;
}

void StopMotion()
{
    while (motionCreated > 0)
    {
        --motionCreated;
        motionSteps[motionCreated].destroy();
    }
}

void Stop()
{
    StopMotion();
    while (created > 0)
    {
        --created;
        steps[created].destroy();
    }
}

bool IsStarted()
{
    return created != 0;
}
}
