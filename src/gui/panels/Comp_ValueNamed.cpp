/*
 * Looks up a named interpreter parameter on each refresh of a showing row and hands its value, or
 * NaN when there is none, to the base row.
 */
#include "gui/panels/Comp_ValueNamed.h"
#include "core/SettingsData.h"
#include "core/Units.h"
#include "interpreter/InterpCls.h"
#include "interpreter/InterpreterInstances.h"
#include <limits>

double Comp_ValueNamed::Read(const std::string& n)
{
    Interpreter::InterpCls* in = Interpreter::InterpreterInstance;
    if (in == nullptr || n.empty()) return std::numeric_limits<double>::quiet_NaN();
    // No entry pointer is kept between refreshes: a deleted entry would
    // leave it dangling.
    NamedParamTable& table = in->state.globals;
    // Held until the value has been copied out, because the entry p points to may be deleted once
    // the lock is released.
    const juce::ScopedLock hold(table.GetLock());
    const NamedParam* p = table.Get(n.c_str());
    if (p == nullptr) return std::numeric_limits<double>::quiet_NaN();
    double v = p->value;
    if (p->lookupSlot != 0 && p->unitKind == 1 && Units::IsInch(SettingsDataInstance.units)) v = Units::MmToInch(v);
    return v;
}

void Comp_ValueNamed::UpdateState()
{
    Comp_BaseValue::UpdateState();
    if (!isShowing()) return;
    SetValue(Read(name));
}
