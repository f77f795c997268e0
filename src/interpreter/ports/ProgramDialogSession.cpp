/*
 * Carries one dialog's values between two threads. The constructor copies the fields and presets
 * them, the waiting thread sits in Wait, and the form calls Accept and then Closed. Finish or
 * Abandon ends the session under the same mutex that Accept holds while it writes.
 */
#include "interpreter/ports/ProgramDialogSession.h"
#include "core/Units.h"
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/tables/NamedParamTable.h"
#include "core/SList.h"
#include <cmath>
#include <limits>

namespace Interpreter
{
ProgramDialogSession::ProgramDialogSession(const GCodeDialog& dialog, NamedParamTable& table, bool inchMode)
    : globals(table), closedEvent(false)
{
    int length = 0;
    const char* text = dialog.GetTitle(length);
    title.assign(text, static_cast<size_t>(length));
    SList* node = dialog.GetFirstField();
    while (const GCodeDialogField* f = dialog.NextField(node))
    {
        Field field{ f->label, f->paramName, f->decimals, f->ValueOrDefault(), f->minimum, f->maximum, 1.0,
                     std::numeric_limits<double>::quiet_NaN() };
        // The operator's last entry (or what the program stored) is offered again.
        const juce::ScopedLock hold(globals.GetLock());
        const NamedParam* p = globals.Get(f->paramName);
        if (p != nullptr && !std::isnan(p->value))
        {
            // With inch display a stored 254 is shown as 10; without conversion the factor stays
            // 1.0 and the division below changes nothing.
            if (inchMode && p->unitKind == 1) field.toStored = Units::MmPerInch;
            field.stored = p->value;
            field.value = p->value / field.toStored;
        }
        fields.push_back(field);
    }
}

bool ProgramDialogSession::Accept(const std::vector<double>& values)
{
    std::lock_guard<std::mutex> guard(lock);
    // The lock is held until every field is written, so Finish and Abandon wait for a running
    // Accept and the parameters get all values or none.
    if (finished || values.size() < fields.size()) return false;
    for (size_t i = 0; i < fields.size(); ++i)
    {
        const Field& f = fields[i];
        // An untouched converted field must not drift by the round trip.
        const bool untouched = f.toStored != 1.0 && values[i] == f.value;
        globals.Set(f.paramName.c_str(), 0, 0, untouched ? f.stored : values[i] * f.toStored);
    }
    accepted = true;
    return true;
}

bool ProgramDialogSession::Wait(int stepMs, const std::function<bool()>& stop)
{
    for (;;)
    {
        // The event stays signalled until a wait takes it, so a window closed before this call is
        // still noticed. A close also wins over a stop request, which is asked only after a step
        // has timed out.
        if (closedEvent.wait(stepMs)) return true;
        if (stop && stop()) return false;
    }
}

void ProgramDialogSession::Finish()
{
    std::lock_guard<std::mutex> guard(lock);
    finished = true;
}

void ProgramDialogSession::Abandon()
{
    std::lock_guard<std::mutex> guard(lock);
    finished = true;
    accepted = false;
}

bool ProgramDialogSession::IsAccepted() const
{
    std::lock_guard<std::mutex> guard(lock);
    return accepted;
}

bool ProgramDialogSession::IsFinished() const
{
    std::lock_guard<std::mutex> guard(lock);
    return finished;
}
}
