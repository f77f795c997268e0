// Loads the tiny plug-in and checks it through the product library: its
// kinematics is registered, converts, keeps its parameters and shows them in
// its panel; made current, the motor-space planner of the plug-in runs a
// program through it to the end (past a program pause, without an operator),
// with the X motor geared. This host loads no settings (the application does
// that at StartLib), so the run's timing is not what is checked here; the
// planner's motion is tested in the motor-space planner's own tests. Exits 0 when all holds; names every
// failure on standard error.
#include <dlfcn.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>
#include "TinyPlugin.h"
#include "kinematics/KinematicsExports.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/KinematicsItem.h"
#include "motion/motorplan/Interpolator_v2.h"
#include "motion/planner/Interpolator_v1.h"

namespace
{
int failures = 0;

void Check(bool ok, const char* what)
{
    if (! ok)
    {
        std::fprintf(stderr, "FAILED: %s\n", what);
        ++failures;
    }
}

bool Near(double a, double b) { return std::fabs(a - b) < 1e-9; }

struct Sent
{
    int type;
    double pos[9];
};

// The engine's ring as the planner reads it: the whole program fits, so no
// slot is reused.
class Ring : public PlannerRecordSource
{
public:
    std::vector<MotionCmd::Data> slots;
    int readIdx = 0, ctrl = MotionCmd::CtrlNone;
    static std::vector<Sent> sent;

    MotionCmd::Data* Read() override { return readIdx < (int) slots.size() ? &slots[(size_t) readIdx++] : nullptr; }
    MotionCmd::Data* Peek(int slot) override { return slot >= 0 && slot < (int) slots.size() ? &slots[(size_t) slot] : nullptr; }
    int GetBufferSize() override { return 64; }
    int GetBufferUnread() override { return (int) slots.size() - readIdx; }
    int GetReadIdx() override { return readIdx; }
    int GetFreeIdx() override { return 0; }
    void SetReadIdx(int slot) override { readIdx = slot; }
    void FreeUnread() override { slots.resize((size_t) readIdx); }
    int GetCtrl() override { return ctrl; }
    int GetCtrlAbort() override { return 0; }
    bool SetCtrlPause() override { return Move(MotionCmd::CtrlPause, 2); }
    bool SetCtrlPauseNone() override
    {
        if (ctrl > MotionCmd::CtrlPauseEnd) return false;
        ctrl = MotionCmd::CtrlNone;
        return true;
    }
    bool SetCtrlStopSoft() override { return Move(MotionCmd::CtrlStopSoft, 7); }
    bool SetCtrlStopHard() override
    {
        ctrl = MotionCmd::CtrlStopHard;
        return true;
    }
    int GetJogDir(double* speed) override
    {
        *speed = 0.0;
        return 0;
    }
    double GetSpindleRPM() override { return 0.0; }
    PlannerOutputCB GetInterpolatorOutputCB() override { return &Output; }

    static bool Output(int, MotionCmd::Data* record, double* positions, bool backlashOnly)
    {
        if (backlashOnly) return true;
        Sent s;
        s.type = record->type;
        std::memcpy(s.pos, positions, sizeof(s.pos));
        sent.push_back(s);
        return true;
    }

private:
    bool Move(int to, int strength)
    {
        if (ctrl > strength) return false;
        ctrl = to;
        return true;
    }
};
std::vector<Sent> Ring::sent;

MotionCmd::Data Begin(const double* at)
{
    MotionCmd::Data d;
    d.type = MotionCmd::Begin;
    std::memcpy(d.begin.position, at, sizeof(d.begin.position));
    return d;
}

MotionCmd::Data Line(const double* from, const double* to, double speed)
{
    MotionCmd::Data d;
    d.type = MotionCmd::MoveLine;
    MotionCmd::Data::MovePayload& m = d.move;
    m.speed = m.programmedSpeed = speed;
    for (int i = 0; i < 9; ++i)
    {
        m.startPosition[i] = from[i];
        m.position[i] = to[i];
        m.delta[i] = to[i] - from[i];
    }
    for (int g = 0; g < 3; ++g)
    {
        const double* v = m.delta + 3 * g;
        m.length[g] = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
        for (int j = 0; j < 3; ++j) m.dirStart[3 * g + j] = m.length[g] > 0 ? v[j] / m.length[g] : 0.0;
    }
    std::memcpy(m.dirEnd, m.dirStart, sizeof(m.dirEnd));
    const double longest = d.GetLengthMax();
    for (int i = 0; i < 9; ++i) m.ratio[i] = longest > 0 ? m.length[i / 3] * m.dirStart[i] / longest : 0.0;
    return d;
}

MotionCmd::Data Simple(MotionCmd::Type type)
{
    MotionCmd::Data d;
    d.type = type;
    return d;
}
}

int main(int argc, char** argv)
{
    if (argc != 2)
    {
        std::fprintf(stderr, "usage: plugin_check <plug-in module>\n");
        return 2;
    }
    void* module = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr)
    {
        std::fprintf(stderr, "FAILED: cannot load the plug-in: %s\n", ::dlerror());
        return 1;
    }
    auto create = reinterpret_cast<MotionInterp* (*)(PlannerRecordSource*)>(::dlsym(module, "tiny_CreatePlanner"));
    auto counts = reinterpret_cast<void (*)(MotionInterp*, long*)>(::dlsym(module, "tiny_PlannerCounts"));
    if (create == nullptr || counts == nullptr)
    {
        std::fprintf(stderr, "FAILED: the plug-in's planner functions are missing\n");
        return 1;
    }

    // The kinematics registered itself when the module was loaded.
    KinematicsItem* entry = KinematicsItem::FindByName("GearedX");
    Check(entry != nullptr && entry->id == 4242 && KinematicsItem::FindById(4242) == entry, "registered as GearedX, id 4242");
    if (entry == nullptr) return 1;
    Check(entry->GetParamCount() == 1 && entry->GetParamName(0) == "ratio", "one parameter named ratio");
    KinematicsBase* kin = entry->Create();
    Check(kin->GetName() == "GearedX", "GetName from the registry");
    std::vector<double> params;
    kin->GetParams(params);
    Check(params.size() == 1 && Near(params[0], 2.0), "GetParams gives the default ratio");

    // Its panel, in inches: 25.4 mm shows as 1 in and reads back as 25.4 mm.
    KinematicsBaseComp* comp = kin->GetComp();
    Check(comp != nullptr, "GetComp gives the plug-in's panel");
    if (comp != nullptr)
    {
        comp->SetUnits(1);
        Check(comp->GetUnits() == 1 && comp->GetUnitText() == "in", "unit mode 1 shows inches");
        Check(Near(comp->ToDisplay(25.4), 1.0) && Near(comp->FromDisplay(1.0), 25.4), "inch conversion");
        comp->SetValues({ 25.4 });
        std::vector<double> back;
        comp->GetValues(back);
        Check(back.size() == 1 && Near(back[0], 25.4), "the panel gives back what it showed");
        comp->SetUnits(0);
        Check(comp->GetUnitText() == "mm" && Near(comp->ToDisplay(25.4), 25.4), "unit mode 0 shows millimetres");
    }

    // Made current, ratio 3: the exports convert through it.
    kin->SetParams({ 3.0 });
    KinematicsInstanceReplace(kin);
    Check(kinematics_GetIdx() == 4242, "kinematics_GetIdx of the current kinematics");
    const double axes[9] = { 10, 5, 1, 0, 0, 0, 0, 0, 0 };
    double joints[9] = {};
    Check(kinematics_Inverse(axes, joints) == 1 && Near(joints[0], 30) && Near(joints[1], 5), "kinematics_Inverse gears X");

    // A program with a program pause in it, run by the plug-in's planner.
    Ring ring;
    const double a[9] = {}, b[9] = { 10, 5, 0, 0, 0, 0, 0, 0, 0 }, c[9] = { 2, 8, 0, 0, 0, 0, 0, 0, 0 };
    MotionCmd::Data pause = Simple(MotionCmd::Pause);
    pause.pause.optional = 0;
    ring.slots = { Begin(a), Line(a, b, 20), pause, Line(b, c, 20), Simple(MotionCmd::End) };
    for (size_t i = 0; i < ring.slots.size(); ++i) ring.slots[i].slot = (int) i;
    MotionInterp* planner = create(&ring);
    int state = planner->GetState();
    for (long n = 0; n < 200000 && (state == MotionCmd::StateIdle || state == MotionCmd::StateRead || state == MotionCmd::StateInterpolate); ++n)
    {
        planner->SwitchState();
        state = planner->GetState();
    }
    Check(state == MotionCmd::StateFinish, "the run finishes without an operator (a program pause does not stop it)");
    long n[5];
    counts(planner, n);
    Check(n[0] == 1 && n[1] > 0 && n[2] == n[1], "Init once, then CheckCtrl, CheckCtrlAbort and the step on every step");
    Check(n[3] > 0, "curRef, region and pathSpeed follow the run");
    Check(n[4] == n[2], "outputCallback is the engine's");
    const std::vector<Sent>& sent = Ring::sent;
    Check(! sent.empty() && sent.front().type == MotionCmd::Begin && Near(sent.front().pos[0], 0.0), "starts at the Begin record");
    double last[9] = {};
    for (const Sent& s : sent)
        if (s.type == MotionCmd::MoveLine) std::memcpy(last, s.pos, sizeof(last));
    Check(Near(last[0], 6.0) && Near(last[1], 8.0), "the motors end at X 3 x 2, Y 8");
    delete planner;

    // Both planners built without a source, as a plug-in may build them: on
    // the product's default source (no engine runs in this host) they stay
    // idle, and their members answer under their own names.
    {
        Interpolator_v1 v1;
        Interpolator_v2 v2;
        Check(v1.SwitchState() == MotionCmd::StateIdle && v2.SwitchState() == MotionCmd::StateIdle,
              "planners built without a source stay idle");
        Check(v2.curRef.slot == -1 && v2.region == 0 && v2.pathSpeed == 0.0 && v2.arcAngle[0] == 0.0
                  && v2.outputCallback == nullptr,
              "curRef, region, pathSpeed, arcAngle and outputCallback of a new planner");
        Check(! v2.CheckCtrlAbort(0), "CheckCtrlAbort(0): an idle planner has no step to take");
        MotionCmd::Data line = Line(a, b, 20);
        double total[3] = {};
        Interpolator_v2::CalcTotalDistance(&line, total);
        Check(Near(total[0], std::sqrt(125.0)), "CalcTotalDistance gives the XYZ length");
        double vel[9] = {}, acc[9] = {}, dec[9] = {}, stop[3] = {};
        v2.CalcMaxVelocity(&line, vel, acc, dec);
        v2.CalcMinDistance(&line, stop);
        v2.CalcRegions(&line);
        v2.CalcMaxVelocityRegions(&line);
        v2.CalcRatio(&line);
        v2.CalcRadius(&line);
        v2.CalcTimes(&line);
        Check(std::isfinite(stop[0]) && std::isfinite(vel[0]), "the speed planning members run on a record");
        // The step members act inside a run only; they link from the library.
        void (Interpolator_v2::*steps[])() = { &Interpolator_v2::ReadNewPoint, &Interpolator_v2::CheckEndPoint,
                                               &Interpolator_v2::AnalyzeSpeedOverride,
                                               &Interpolator_v2::InterpolateNextRegion, &Interpolator_v2::Interpolate };
        bool (Interpolator_v2::*analyze)() = &Interpolator_v2::AnalyzeNextPoint;
        Check(steps[4] != nullptr && analyze != nullptr, "the step members are there");
        Check(v2.GetState() == MotionCmd::StateIdle, "an idle planner stays idle");
    }
    KinematicsInstanceReplace(nullptr);
    std::printf("plug-in check: %zu points sent, %s\n", sent.size(), failures == 0 ? "ok" : "FAILED");
    return failures == 0 ? 0 : 1;
}
