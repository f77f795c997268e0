/*
 * Passes each call the planner makes on its record source straight to the matching exported engine
 * function, adding no state, lock or check. Records, indices, control words, jog and spindle
 * values therefore come directly from the engine, and the record pointers handed on are not owned
 * here. At load time one shared instance is also installed as the default source for planners.
 */
#include "motion/engine/EngRecordSource.h"
#include "motion/engine/EngExports.h"
#include "motion/planner/Interpolator_v1.h"

MotionCmd::Data* EngRecordSource::Read() { return eng_Read(); }
MotionCmd::Data* EngRecordSource::Peek(int slot) { return eng_Peek(slot); }
int EngRecordSource::GetBufferSize() { return eng_GetBufferSize(); }
int EngRecordSource::GetBufferUnread() { return eng_GetBufferUnread(); }
int EngRecordSource::GetReadIdx() { return eng_GetReadIdx(); }
int EngRecordSource::GetFreeIdx() { return eng_GetFreeIdx(); }
void EngRecordSource::SetReadIdx(int slot) { eng_SetReadIdx(slot); }
void EngRecordSource::FreeUnread() { eng_FreeUnread(); }
int EngRecordSource::GetCtrl() { return eng_GetCtrl(); }
int EngRecordSource::GetCtrlAbort() { return eng_GetCtrlAbort(); }
bool EngRecordSource::SetCtrlPause() { return eng_SetCtrlPause(); }
bool EngRecordSource::SetCtrlPauseNone() { return eng_SetCtrlPauseNone(); }
bool EngRecordSource::SetCtrlStopSoft() { return eng_SetCtrlStopSoft(); }
bool EngRecordSource::SetCtrlStopHard() { return eng_SetCtrlStopHard(); }
int EngRecordSource::GetJogDir(double* speed) { return eng_GetJogDir(speed); }
double EngRecordSource::GetSpindleRPM() { return eng_GetSpindleRPM(); }
bool EngRecordSource::SpindleReverse() { return eng_SpindleReverse(); }
bool EngRecordSource::SpindleStop() { return eng_SpindleStop(); }
PlannerOutputCB EngRecordSource::GetInterpolatorOutputCB() { return eng_GetInterpolatorOutputCB(); }
const PlannerSettings* EngRecordSource::GetPlannerSettings() { return eng_GetPlannerSettings(); }

namespace
{
// A planner a plug-in builds without a source reads the engine, as the
// built-in planner does.
EngRecordSource productSource;
// The comma expression exists to run the call during static initialisation. productSource is
// defined above in the same file, so it is constructed first, and its static lifetime keeps the
// installed pointer valid while the program runs.
const bool registered = (Interpolator_v1::SetDefaultSource(&productSource), true);
}
