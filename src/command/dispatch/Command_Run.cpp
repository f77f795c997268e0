// The emergency stop that every source engages (keys, inputs, the pipe, the
// start-up's own prompt) and the end of a run: the command object's, because
// both reach its held pipe actions and its refresh.
#include "command/dispatch/Command.h"
#include "command/pipe/PipeHandlers.h"
#include "command/program/ProgramHandlers.h"
#include "core/AppServices.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "core/SettingsData.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <juce_events/juce_events.h>

void Command::StopMachine()
{
    // The controller's e-stop status then holds the control word.
    if (ControllerStateInstance != nullptr) ControllerStateInstance->EmergencyStop(true);
    // Moving machines stop at once even when the controller reports its
    // e-stop late or not at all; at rest the word stays for the controller.
    if (MotionEngineInstance != nullptr && MotionEngineInstance->GetState() != 0)
        MotionEngineInstance->SetCtrlStopHardBegin();
    // A jog key or button still held must not move the machine again once
    // the stop is released.
    if (MotionEngineInstance != nullptr) MotionEngineInstance->DropJogForStop();
}

void Command::EmergencyStop()
{
    emergencyStopAt = juce::jmax((juce::uint32) 1, juce::Time::getMillisecondCounter());
    // A preview build is stopped too, but never waited for here: the stop
    // itself must not be held up by it. The program it previews stays whole.
    if (GCode_LoaderInstance != nullptr && GCode_LoaderInstance->IsRunning()) GCode_LoaderInstance->Abort();
    // The stop goes first, before anything that could wait.
    StopMachine();
    // Every source (keys, buttons, inputs, the pipe, a prompt) comes here:
    // the log keeps when the machine was stopped, whatever stopped it.
    AppServices::LogAdd("Emergency stop.", false);
    // Pipe actions that wait for the window to be free (a start among them)
    // must not run after the stop.
    pipe->Actions().DropHeld("the emergency stop");
    RefreshAll();
}

void Command::MotionEngineDone()
{
    juce::MessageManager::callAsync([] {
        if (CommandInstance != nullptr) CommandInstance->OnRunFinished(false);
    });
}

void Command::MotionEngineDoneReload()
{
    juce::MessageManager::callAsync([] {
        if (CommandInstance != nullptr) CommandInstance->OnRunFinished(true);
    });
}

void Command::OnRunFinished(bool reload)
{
    // The controller may still report moves for a moment after the engine
    // ended; a short bounded wait lets the refresh see the machine at rest.
    for (int i = 0; i < 27 && IsMachineBusy(); ++i) juce::Thread::sleep(10);
    // A script that changed what the preview shows asks for a reload, which
    // refreshes the commands too.
    // Only the preview: "Program/Reload" of a typed program would ask about
    // loading its file again.
    if (reload && SettingsDataInstance.displayAutoReload2 != 0) Program().RebuildPreview();
    else RefreshAll();
    // Only the end of a pass starts the next one. A start refused while a
    // run holds the engine reports its end here as well; restarting from it
    // would be refused again, and so on for ever.
    MotionEngine* engine = MotionEngineInstance;
    if (engine != nullptr && engine->GetState() == MotionEngine::EngineIdle && engine->GetRunKind() > 0)
        engine->Start(&Command::MotionEngineDone, 0, 0, engine->GetRunKind(), juce::String());
}
