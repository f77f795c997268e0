// A kinematics that gears the X motor (`ratio` motor millimetres per axis
// millimetre) with a settings panel of its own, and a planner that drives the
// motor-space planner through its members as the engine's planner would.
#include "TinyPlugin.h"
// The kinematics headers by their older "motion/" paths, as plug-ins written
// before the move include them; the checker includes the current ones.
#include "motion/kinematics/KinematicsBase.h"
#include "motion/kinematics/KinematicsItem.h"
#include "motion/motorplan/Interpolator_v2.h"

namespace
{
class GearedXComp : public KinematicsBaseComp
{
public:
    void SetValues(const std::vector<double>& values) override
    {
        shown = ToDisplay(values.empty() ? 0.0 : values[0]);
        unit = GetUnitText();
    }
    void GetValues(std::vector<double>& values) const override
    {
        if (values.empty())
            values.push_back(FromDisplay(shown));
        else
            values[0] = FromDisplay(shown);
    }
    double shown = 0.0;
    std::string unit;
};

class Kinematics_GearedX : public KinematicsBase
{
public:
    Kinematics_GearedX() { comp = new GearedXComp(); }
    int GetIdx() const override { return 4242; }
    void SetParams(const std::vector<double>& values) override
    {
        if (! values.empty() && values[0] > 0.0) ratio = values[0];
    }
    void GetParams(std::vector<double>& values) const override { PutParam(values, 0, ratio); }
    bool Forward(const double* joints, double* axes) const override
    {
        for (int i = 0; i < 9; ++i) axes[i] = joints[i];
        axes[0] = joints[0] / ratio;
        return true;
    }
    bool Inverse(const double* axes, double* joints) const override
    {
        for (int i = 0; i < 9; ++i) joints[i] = axes[i];
        joints[0] = axes[0] * ratio;
        return true;
    }
    bool Limits(void*, void*, void*, void*) const override { return false; }

private:
    double ratio = 2.0;
};

KinematicsItemStore<Kinematics_GearedX> gearedX(4242, "GearedX", "X motor geared to the axis", 1, "ratio");

class TinyPlanner : public MotionInterp
{
public:
    explicit TinyPlanner(PlannerRecordSource* s) : source(s), planner(s) {}

    int32_t GetState() override { return planner.state; }
    void SetState(StateEnum s) override { planner.state = s; }
    void SwitchState() override
    {
        if (planner.state == MotionCmd::StateIdle)
        {
            // The run starts at its Begin record, as the planner's own step would.
            if (source->GetBufferUnread() <= 0) return;
            MotionCmd::Data* first = source->Read();
            if (first->type != MotionCmd::Begin)
            {
                planner.state = MotionCmd::StateErrorNoPosition;
                return;
            }
            planner.SetNewPoint(first);
            planner.Init(source->GetInterpolatorOutputCB());
            ++counts[0];
            return;
        }
        ++counts[1];
        if (! planner.CheckCtrl(static_cast<MotionCmd::Ctrl>(source->GetCtrl()))) return;
        if (! planner.CheckCtrlAbort(static_cast<unsigned int>(source->GetCtrlAbort()))) return;
        ++counts[2];
        planner.SwitchState();
        // The planner's members under their own names, as a plug-in reads them.
        if (planner.curRef.slot >= 0 && planner.region >= 0 && planner.pathSpeed >= 0.0) ++counts[3];
        if (planner.outputCallback == source->GetInterpolatorOutputCB()) ++counts[4];
    }
    double GetVelocity() override { return planner.measuredSpeed; }
    double GetVelocity(int group) override { return group == 0 ? planner.measuredSpeed : 0.0; }
    double GetAcceleration() override { return 0.0; }
    double GetAcceleration(int) override { return 0.0; }
    double GetBacklash(int axis) override { return planner.backlashNow(axis); }
    double GetBacklashValue(int axis) override { return planner.backlashPlay(axis); }

    long counts[5] = {};
    PlannerRecordSource* source;
    Interpolator_v2 planner;
};
}

extern "C" MotionInterp* tiny_CreatePlanner(PlannerRecordSource* source)
{
    return new TinyPlanner(source);
}

extern "C" void tiny_PlannerCounts(MotionInterp* planner, long* counts)
{
    auto* p = dynamic_cast<TinyPlanner*>(planner);
    for (int i = 0; i < 5; ++i) counts[i] = p != nullptr ? p->counts[i] : -1;
}
