/*
 * Wraps the current motion engine in free functions, most of which forward to it or to its command
 * buffer. Without an engine they do nothing or answer zero, null, false or CtrlNone, so callers
 * need no test of their own. The spindle speed comes from the controller state instead, and the
 * planner settings from the engine class, so neither depends on an engine object.
 */
#include "motion/engine/EngExports.h"
#include "controller/ControllerInstances.h"
#include "controller/ControllerState.h"
#include "motion/planner/PlannerSettings.h"
#include "motion/engine/EngineSettings.h"
#include "motion/engine/MotionInstances.h"
#include "motion/engine/MotionEngine.h"

namespace
{
// Many wrappers call this twice, once to test and once to use, so the instance must stay in place
// while a call runs.
MotionEngine* E() { return MotionEngineInstance; }

bool PushSpindleCmd(int command)
{
    MotionEngine* e = E();
    // Tested before the allocation, so no record is created when there is nobody to take it.
    if (e == nullptr)
        return false;
    auto* r = new MotionCmd::Data();
    r->type = MotionCmd::SpindleCmd;
    r->line = -1;
    r->spindleCmd.command = command;
    r->spindleCmd.flag = 0;
    e->PushImmediate(r);
    // True says that the command was handed over, not that the spindle has carried it out.
    return true;
}
}

InterpolatorOutputFn eng_GetInterpolatorOutputCB()
{
    return E() != nullptr ? &MotionEngine::InterpolatorOutputCB : nullptr;
}

void eng_RegisterInterpolator(MotionInterp* p)
{
    if (MotionEngine* e = E()) e->RegisterInterpolator(p);
}

// With no engine the unread count is 0 and Read gives null, so a loop that drains the buffer
// simply ends.
int eng_GetBufferSize()   { return E() != nullptr ? E()->GetBuffer().GetSize() : 0; }
int eng_GetBufferFull()   { return E() != nullptr ? E()->GetBuffer().GetFull() : 0; }
int eng_GetBufferFree()   { return E() != nullptr ? E()->GetBuffer().GetFree() : 0; }
int eng_GetBufferUnread() { return E() != nullptr ? E()->GetBuffer().GetUnread() : 0; }
int eng_GetWriteIdx()     { return E() != nullptr ? E()->GetBuffer().GetWriteIdx() : 0; }
int eng_GetFreeIdx()      { return E() != nullptr ? E()->GetBuffer().GetFreeIdx() : 0; }
int eng_GetReadIdx()      { return E() != nullptr ? E()->GetBuffer().GetReadIdx() : 0; }
MotionCmd::Data* eng_Read()       { return E() != nullptr ? E()->GetBuffer().Read() : nullptr; }
MotionCmd::Data* eng_Peek(int s)  { return E() != nullptr ? E()->GetBuffer().Peek(s) : nullptr; }
void eng_SetReadIdx(int s)        { if (E() != nullptr) E()->GetBuffer().SetReadIdx(s); }
void eng_Free(int s)              { if (E() != nullptr) E()->GetBuffer().Free(s); }
void eng_FreeUnread()             { if (E() != nullptr) E()->GetBuffer().FreeUnread(); }

int eng_GetJogDir(double* speed)
{
    if (E() == nullptr)
    {
        // Cleared on this path too, so the caller does not go on with an old speed; a null pointer
        // is skipped.
        if (speed != nullptr) *speed = 0;
        return 0;
    }
    return E()->GetJogDir(speed);
}

double eng_GetSpindleRPM()
{
    if (ControllerStateInstance == nullptr)
        return 0;
    // One copy serves the whole switch, so speed and direction in case 2 come from the same
    // snapshot.
    const ControllerStatus s = ControllerStateInstance->Snapshot();
    switch (SettingsData::LoadShared(EngineSettings::Current().displaySpindleRPM))
    {
        case 1:  return s.spindleIdxRpm;
        // The direction acts as a factor: 1200 with a spindleDir of -1 reads as -1200, and a
        // spindleDir of 0 gives 0.
        case 2:  return s.spindleRpm * s.spindleDir;
        default: return s.spindle;
    }
}

bool eng_SpindleReverse() { return PushSpindleCmd(2); }
bool eng_SpindleStop()    { return PushSpindleCmd(1); }

int eng_GetCtrlAbort()           { return E() != nullptr ? (int) E()->GetCtrlAbort() : 0; }
// The cast wraps a negative value: -1 reaches the engine as 4294967295.
void eng_SetCtrlAbort(int value) { if (E() != nullptr) E()->SetCtrlAbort((uint32_t) value); }
int eng_GetCtrl()                { return E() != nullptr ? E()->GetCtrl() : MotionCmd::CtrlNone; }
// In this group false has two meanings: there is no engine, or the engine itself answered false.
bool eng_SetCtrlPauseBegin()     { return E() != nullptr && E()->SetCtrlPauseBegin(); }
bool eng_SetCtrlPause()          { return E() != nullptr && E()->SetCtrlPause(); }
bool eng_SetCtrlPauseEnd()       { return E() != nullptr && E()->SetCtrlPauseEnd(); }
bool eng_SetCtrlPauseNone()      { return E() != nullptr && E()->SetCtrlPauseNone(); }
bool eng_SetCtrlStopSoftBegin()  { return E() != nullptr && E()->SetCtrlStopSoftBegin(); }
bool eng_SetCtrlStopSoft()       { return E() != nullptr && E()->SetCtrlStopSoft(); }
bool eng_SetCtrlStopSoftNone()   { return E() != nullptr && E()->SetCtrlStopSoftNone(); }
bool eng_SetCtrlStopHardBegin()  { return E() != nullptr && E()->SetCtrlStopHardBegin(); }
bool eng_SetCtrlStopHard()       { return E() != nullptr && E()->SetCtrlStopHard(); }
bool eng_SetCtrlStopHardNone()   { return E() != nullptr && E()->SetCtrlStopHardNone(); }

const PlannerSettings* eng_GetPlannerSettings()
{
    return &MotionEngine::PlannerRecord();
}
