#include "gui/UIStateManager.h"
#include "gui/MainForm.h"
#include "gui/GuiInstances.h"
#include "command/dispatch/Command.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "motion/engine/MotionEngine.h"
#include "motion/engine/MotionInstances.h"
#include "preview/GCode_Loader.h"
#include "preview/PreviewInstances.h"
#include <algorithm>

UIStateManager UIStateManagerInstance;

void UIStateManager::Start(int ms)
{
    if (ticker == nullptr) ticker = std::make_unique<Ticker>(*this);
    ticker->startTimer(ms);
}

void UIStateManager::Add(UIState* state)
{
    if (state != nullptr && std::find(states.begin(), states.end(), state) == states.end()) states.push_back(state);
}

void UIStateManager::Remove(UIState* state)
{
    auto it = std::find(states.begin(), states.end(), state);
    if (it != states.end()) states.erase(it);
}

void UIStateManager::Clear()
{
    states.clear();
    bindings.clear();
}

void UIStateManager::RebuildBindings()
{
    bindings.clear();
    if (CommandInstance != nullptr)
        for (int id = CommandId::FileMenu; id <= CommandId::LastId; ++id)
        {
            CommandItem* item = CommandInstance->GetItem(id);
            // The jog inputs are the motion engine's own.
            if (item != nullptr && item->inputPin != 0 && !CommandId::IsHeldJog(id)) bindings.push_back(item);
        }
    rebuild = false;
}

void UIStateManager::FireInputs(int word)
{
    const int rising = word & ~lastInputWord;
    const bool formBusy = MainFormInstance != nullptr && (MainFormInstance->IsBusy() || MainFormInstance->IsDialogOpen());
    const bool jogging = MotionEngineInstance != nullptr && MotionEngineInstance->GetJogDir(nullptr) != 0;
    const bool blocked = formBusy || jogging;
    if (!blocked)
    {
        // Edges that came while blocked fire now, if the input is still up.
        const int fire = (rising | deferred) & word;
        deferred = 0;
        for (CommandItem* item : bindings)
        {
            // A stop command already fired on its edge while blocked.
            const int bits = IsSafetyCommand(item->id) ? rising : fire;
            for (int b = 0; b < 8; ++b)
                if (item->inputPin == 257 + b && ((bits >> b) & 1) && item->enabled && CommandInstance != nullptr)
                    CommandInstance->ExecuteCommand(item->id, nullptr, 1);
        }
        return;
    }
    for (CommandItem* item : bindings)
        for (int b = 0; b < 8; ++b)
        {
            if (item->inputPin != 257 + b || !((rising >> b) & 1)) continue;
            // A stop button must act while a dialog is open or a jog runs.
            if (IsSafetyCommand(item->id) && CommandInstance != nullptr) CommandInstance->ExecuteCommand(item->id, nullptr, 1);
            else deferred |= 1 << b;
        }
}

void UIStateManager::Tick()
{
    const juce::ScopedLock sl(lock);
    if (rebuild) RebuildBindings();
    int word = 0;
    bool valid = false;
    if (ControllerStateInstance != nullptr)
    {
        const ControllerStatus s = ControllerStateInstance->Snapshot();
        valid = s.statusValid;
        if (valid) word = s.inputs;
    }
    if (valid && (word != lastInputWord || deferred != 0)) FireInputs(word);
    lastInputWord = word;
    for (UIState* state : states) state->UpdateState();
    // A program's M8 or M5 changes what the toggles' ticks show without any
    // command being run.
    if (CommandInstance != nullptr) CommandInstance->FollowOutputs();
    // A program whose first move is an arc is checked from where the machine
    // stands: once the machine rests elsewhere it is checked again. A preview
    // placed by offsets no longer in force is drawn again once the run, MDI
    // line or script that changed them has ended.
    if (GCode_LoaderInstance != nullptr && !Command::IsMachineBusy())
    {
        GCode_LoaderInstance->FollowMachine();
        GCode_LoaderInstance->FollowOffsets();
    }
}
