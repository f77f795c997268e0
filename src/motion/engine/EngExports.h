#pragma once
// The exported motion-engine functions (C names in the library's symbol
// table). Interpolators, the built-in ones included, reach the engine only
// through them. Every function answers 0, null or false and does nothing
// while the motion engine does not exist (MotionEngineInstance is null).
//
// Threads: the buffer functions (eng_Read .. eng_FreeUnread) belong to the
// motion-engine thread, where interpolators run; the control-word, spindle and
// jog functions may be called from any thread.
#include "motion/engine/MotionInterp.h"

struct PlannerSettings;

#define VT_ENG_EXPORT extern "C" __attribute__((visibility("default")))

VT_ENG_EXPORT InterpolatorOutputFn eng_GetInterpolatorOutputCB();
/// The settings record the engine hands its planners: rebuilt from the
/// settings when a run starts and whenever they change, its overrides and
/// limit switch-off refreshed before every planner step. Never null.
VT_ENG_EXPORT const PlannerSettings* eng_GetPlannerSettings();
/// Stops the engine thread (bounded wait), swaps the interpolator and starts
/// the thread again; null restores the built-in interpolator. Not from the
/// motion-engine thread.
VT_ENG_EXPORT void eng_RegisterInterpolator(MotionInterp* interp);

VT_ENG_EXPORT int eng_GetBufferSize();
VT_ENG_EXPORT int eng_GetBufferFull();
VT_ENG_EXPORT int eng_GetBufferFree();
VT_ENG_EXPORT int eng_GetBufferUnread();
VT_ENG_EXPORT int eng_GetWriteIdx();
VT_ENG_EXPORT int eng_GetFreeIdx();
VT_ENG_EXPORT int eng_GetReadIdx();
VT_ENG_EXPORT MotionCmd::Data* eng_Read();
VT_ENG_EXPORT MotionCmd::Data* eng_Peek(int slot);
VT_ENG_EXPORT void eng_SetReadIdx(int slot);
VT_ENG_EXPORT void eng_Free(int slot);
VT_ENG_EXPORT void eng_FreeUnread();

/// Jog direction bits; writes the jog speed (0 without an engine).
VT_ENG_EXPORT int eng_GetJogDir(double* speed);
VT_ENG_EXPORT double eng_GetSpindleRPM();
VT_ENG_EXPORT bool eng_SpindleReverse();
VT_ENG_EXPORT bool eng_SpindleStop();

VT_ENG_EXPORT int eng_GetCtrlAbort();
VT_ENG_EXPORT void eng_SetCtrlAbort(int value);
VT_ENG_EXPORT int eng_GetCtrl();
VT_ENG_EXPORT bool eng_SetCtrlPauseBegin();
VT_ENG_EXPORT bool eng_SetCtrlPause();
VT_ENG_EXPORT bool eng_SetCtrlPauseEnd();
VT_ENG_EXPORT bool eng_SetCtrlPauseNone();
VT_ENG_EXPORT bool eng_SetCtrlStopSoftBegin();
VT_ENG_EXPORT bool eng_SetCtrlStopSoft();
VT_ENG_EXPORT bool eng_SetCtrlStopSoftNone();
VT_ENG_EXPORT bool eng_SetCtrlStopHardBegin();
VT_ENG_EXPORT bool eng_SetCtrlStopHard();
VT_ENG_EXPORT bool eng_SetCtrlStopHardNone();
