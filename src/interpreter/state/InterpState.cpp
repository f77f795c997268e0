/*
 * Gives an interpreter's run state its starting values and resets it between runs. The constructor
 * also connects the locals of each level and the globals to the one journal. Reset goes through
 * ResetLevels first, then clears the run's bookkeeping; parameters, globals, current modal state,
 * cycle and positions go only when it is full.
 */
#include "interpreter/state/InterpState.h"
#include "interpreter/state/InterpSettings.h"
#include <limits>

InterpState::InterpState()
{
    for (double& p : params) p = 0.0;
    const InterpSettings& s = InterpSettings::Current();
    modal.Reset(s);
    ProgramBeginModalCopy = modal;
    for (CallLevel& l : levels)
    {
        l.savedModal.Reset(s);
        l.locals.SetJournal(&journal);
    }
    globals.SetJournal(&journal);
    // The member's own initialiser is 0.0, which would pass for a given value; NaN marks it unset.
    oword.value = std::numeric_limits<double>::quiet_NaN();
    PlannedPosition.SetAllNaN();
    MachinePosition.SetAllNaN();
    WorkPosition.SetAllNaN();
}

void InterpState::ResetLevels(const InterpSettings& settings)
{
    for (CallLevel& l : levels)
    {
        l.name.Clear();
        l.lineCounter = 0;
        l.text = nullptr;
        l.savedParams.Clear();
        l.locals.Clear();
        l.savedModal.Reset(settings);
        l.savedModal.motionMode = 800;
        l.modalSaved = false;
        l.autoRestore = false;
        l.blockDepthAtCall = 0;
    }
    currentLevel = 0;
    readingState = 0;
    delimiterEndRow = -1;
    delimiterEndSaid = false;
    oword.name.Clear();
    oword.value = std::numeric_limits<double>::quiet_NaN();
    oword.skipTarget.Clear();
    oword.sequenceTarget = 0;
    oword.blockDepth = 0;
    oword.scannedBlocks.clear();
    syncEmitted = false;
    lineHeld = false;
    dialogHeld = false;
}

void InterpState::Reset(bool full, const InterpSettings& settings)
{
    ResetLevels(settings);
    pendingDialog.reset();
    oword.subs.Clear();
    cycleResume = CycleResume{};
    runOpen = false;
    endSaved = false;
    endWritten = 0;
    traverseZ = std::numeric_limits<double>::quiet_NaN();
    traverseToolZ = std::numeric_limits<double>::quiet_NaN();
    zFromProgram = false;
    zChosenToolZ = std::numeric_limits<double>::quiet_NaN();
    crossingByTool.clear();
    crossingHeightOpen = false;
    catchUpApproachDue = false;
    plungeFeed = std::numeric_limits<double>::quiet_NaN();
    // A partial reset ends here, so the next run still finds the parameters, modal state and
    // positions the last one left.
    if (!full) return;
    MoveCount = 0;
    // Writes the array directly and not through SetParam, so the journal records none of these
    // zeros as a line's change.
    for (double& p : params) p = 0.0;
    globals.Clear();
    modal.Reset(settings);
    cycle = CannedCycleState{};
    for (double& v : cycle.values) v = std::numeric_limits<double>::quiet_NaN();
    PlannedPosition.SetAllNaN();
    MachinePosition.SetAllNaN();
    WorkPosition.SetAllNaN();
}
