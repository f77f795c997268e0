// The small operations of the interpreter's view: live position, tool data,
// spindle speed, unit conversion, temporary names and near-equality.
#include "interpreter/ParamLookup.h"
#include "interpreter/InterpCls.h"
#include "core/SettingsData.h"
#include <cmath>
#include <cstdlib>

int ParamLookup::GetLiveMachinePosition(AxisVec& position) const
{
    // STAND-IN: there is no controller link yet, so no controller state holds
    // a valid position; every run starts at the machine origin.
    position.Clear();
    return 0;
}

double ParamLookup::GetToolDiameter(int n) const
{
    const ToolTableEntry* e = n >= 0 && n <= 300 ? owner->setup.tools.GetEntry(n) : nullptr;
    return e != nullptr && e->number >= 0 ? e->D : 0.0;
}

AxisVec ParamLookup::GetToolOffsets(int n) const
{
    const ToolTableEntry* e = n >= 0 && n <= 300 ? owner->setup.tools.GetEntry(n) : nullptr;
    AxisVec offsets;
    offsets.Clear();
    if (e != nullptr && e->number >= 0) offsets = e->offset;
    return offsets;
}

double ParamLookup::GetActualSpindleSpeed() const
{
    // STAND-IN: the speeds the controller reports (settings 1 and 2) need the
    // controller link; without it they are 0.
    const int source = SettingsDataInstance.displaySpindleRPM;
    if (source == 1 || source == 2) return 0.0;
    return owner->state.modal.spindleRpm;
}

double ParamLookup::FromProgramUnits(double v) const
{
    return owner->state.modal.units == 1 ? v * 25.4 : v;
}

double ParamLookup::ToProgramUnits(double v) const
{
    return owner->state.modal.units == 1 ? v / 25.4 : v;
}

void ParamLookup::RandomName(char* buffer, int n)
{
    static const char letters[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    for (int i = 0; i < n; ++i) buffer[i] = letters[std::rand() % 36];
    buffer[n > 0 ? n : 0] = 0;
}

bool ParamLookup::NearlyEqual(double a, double b)
{
    return std::fabs(a - b) < 1e-13;
}

bool ParamLookup::NearlyZero(double x)
{
    return std::fabs(x) < 1e-13;
}
