#pragma once
// The trajectory planner's way to the engine inside the product: every
// operation is the exported eng_* function of the same name, so the built-in
// planner uses exactly the interface a registered plug-in would.
//
// Threads: the motion-engine thread (where the planner runs).
#include "motion/planner/PlannerRecordSource.h"

class EngRecordSource : public PlannerRecordSource
{
public:
    MotionCmd::Data* Read() override;
    MotionCmd::Data* Peek(int slot) override;
    int GetBufferSize() override;
    int GetBufferUnread() override;
    int GetReadIdx() override;
    int GetFreeIdx() override;
    void SetReadIdx(int slot) override;
    void FreeUnread() override;
    int GetCtrl() override;
    int GetCtrlAbort() override;
    bool SetCtrlPause() override;
    bool SetCtrlPauseNone() override;
    bool SetCtrlStopSoft() override;
    bool SetCtrlStopHard() override;
    int GetJogDir(double* speed) override;
    double GetSpindleRPM() override;
    bool SpindleReverse() override;
    bool SpindleStop() override;
    PlannerOutputCB GetInterpolatorOutputCB() override;
    const PlannerSettings* GetPlannerSettings() override;
};
