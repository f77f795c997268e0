// The small operations of the interpreter's view: live position, tool data,
// spindle speed, unit conversion, temporary names and near-equality.
#include "interpreter/params/ParamLookup.h"
#include "core/Units.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/InterpSetup.h"
#include "interpreter/ports/ControllerStateView.h"
#include "interpreter/state/InterpSettings.h"
#include <cmath>
#include <cstdint>
#include <cstdlib>

int ParamLookup::GetLiveMachinePosition(AxisVec& position) const
{
    const ControllerStateView& controller = ControllerStateView::Current();
    // Outside machine mode, or while the state is not marked valid, the caller's old position is
    // cleared and not kept. The return is 0 either way, so only the axes show whether there was a
    // position.
    if (ctx.setup.machineMode && controller.GetWord(ControllerStateView::Word::IsValid) != 0)
        position = controller.GetAxes(ControllerStateView::Axes::Machine);
    else
        position.Clear();
    return 0;
}

AxisVec ParamLookup::GetLiveBacklash() const
{
    const ControllerStateView& controller = ControllerStateView::Current();
    AxisVec play;
    play.SetZero();
    if (ctx.setup.machineMode && controller.GetWord(ControllerStateView::Word::IsValid) != 0)
        play = controller.GetAxes(ControllerStateView::Axes::Backlash);
    // Each bad axis is zeroed alone, so the result can be added without a check: 0.02, NaN, 0.01
    // becomes 0.02, 0, 0.01.
    for (double& v : play.axis)
        if (! std::isfinite(v)) v = 0.0;
    return play;
}

double ParamLookup::GetToolDiameter(int n) const
{
    // The range is tested before the table is asked. A missing entry, or one with a negative
    // number, gives diameter 0.
    const ToolTableEntry* e = n >= 0 && n <= 300 ? ctx.setup.tools.GetEntry(n) : nullptr;
    return e != nullptr && e->number >= 0 ? e->D : 0.0;
}

AxisVec ParamLookup::GetToolOffsets(int n) const
{
    const ToolTableEntry* e = n >= 0 && n <= 300 ? ctx.setup.tools.GetEntry(n) : nullptr;
    AxisVec offsets;
    offsets.Clear();
    // The same test as for the diameter, but an unknown tool leaves the offsets cleared, so
    // callers must expect unset axes.
    if (e != nullptr && e->number >= 0) offsets = e->offset;
    return offsets;
}

double ParamLookup::GetActualSpindleSpeed() const
{
    const ControllerStateView& controller = ControllerStateView::Current();
    switch (InterpSettings::Current().displaySpindleRPM)
    {
        case 1: return controller.GetNumber(ControllerStateView::Number::SpindleIndexRpm);
        case 2:
        {
            // The direction is a signed byte in the controller state.
            const auto direction = static_cast<int8_t>(controller.GetWord(ControllerStateView::Word::SpindleEncoderDir));
            // Direction -1 at 1200 gives -1200, and direction 0 gives 0 whatever the speed.
            return direction * controller.GetNumber(ControllerStateView::Number::SpindleEncoderRpm);
        }
        // Any other setting shows the speed in the modal state, not a measured one.
        default: return ctx.state.modal.spindleRpm;
    }
}

double ParamLookup::FromProgramUnits(double v) const
{
    return Units::FromShown(v, Units::IsInch(ctx.state.modal.units));
}

double ParamLookup::ToProgramUnits(double v) const
{
    return Units::ToShown(v, Units::IsInch(ctx.state.modal.units));
}

void ParamLookup::FromProgramUnits(AxisVec& v) const
{
    v.CopyToMm(v, Units::IsInch(ctx.state.modal.units));
}

void ParamLookup::ToProgramUnits(AxisVec& v) const
{
    v.CopyToInch(v, Units::IsInch(ctx.state.modal.units));
}

void ParamLookup::RandomName(char* buffer, int n)
{
    static const char letters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < n; ++i) buffer[i] = letters[std::rand() % 36];
    // The buffer needs n + 1 characters, and at least one: with n of 0 or less only the terminator
    // is written. Names can repeat.
    buffer[n > 0 ? n : 0] = 0;
}

bool ParamLookup::NearlyEqual(double a, double b)
{
    // The tolerance is absolute. From 512 upwards neighbouring doubles lie further apart than
    // 1e-13, so only identical values pass. NaN equals nothing here.
    return std::fabs(a - b) < 1e-13;
}

bool ParamLookup::NearlyZero(double x)
{
    return std::fabs(x) < 1e-13;
}
