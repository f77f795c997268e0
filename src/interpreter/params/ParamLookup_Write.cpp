// Writing system parameters: the work offsets are stored into the modal state;
// every other writable parameter hands the interpreter command it stands for
// to the command runner of the same interpreter (its line executor), which
// runs it exactly as if a program line had carried the G or M code. Nothing is converted from inches, and
// nothing reaches any other interpreter: a preview or syntax-check
// interpreter changes only its own state.
#include "interpreter/params/ParamLookup.h"
#include "core/Units.h"
#include "interpreter/params/CommandRunner.h"
#include "interpreter/state/InterpState.h"
#include "interpreter/state/ErrorRecorder.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/tables/SystemParamTable.h"
#include "interpreter/params/SystemParamWrite.h"
#include <cmath>
#include <cstring>

namespace
{
constexpr int firstWorkOffsetSlot = SystemParamTable::workOffsetSlot;

void ValueText(char (&text)[400], double value)
{
    if (std::isnan(value)) std::strcpy(text, "NAN");
    else InterpText::FormatNumber(text, value);
}
}

int ParamLookup::SetLookupParam(int slot, double value)
{
    InterpState& st = ctx.state;
    char text[400];
    if (slot >= firstWorkOffsetSlot && slot < firstWorkOffsetSlot + 9)
    {
        // An unset offset would make every later position unset too.
        if (!std::isfinite(value))
        {
            ValueText(text, value);
            return ctx.errors.SetError(1, "SetLookupParam", true, "Value %s is not valid for '%s'", text,
                                   SystemParamTable::NameOf(slot));
        }
        st.modal.workOffset.axis[slot - firstWorkOffsetSlot] = value;
        st.modal.workOffsetUnreadable &= ~(1u << (slot - firstWorkOffsetSlot));
        return 0;
    }
    InterpCommand command = InterpCommand::Make(CmdNone, st.GetLineNumber());
    switch (SystemParamWrite::Build(slot, value, Units::IsInch(st.modal.units), command))
    {
        case SystemParamWrite::ReadOnly:
            return 0;
        case SystemParamWrite::Refused:
            // A mode the value does not select must not pass as done.
            ValueText(text, value);
            return ctx.errors.SetError(1, "SetLookupParam", true, "Value %s is not valid for '%s'", text,
                                   SystemParamTable::NameOf(slot));
        case SystemParamWrite::Built:
            break;
    }
    const int rc = ctx.commands.RunRequestedCommand(command);
    if (rc != 0) ctx.errors.SetError(rc, "SetLookupParam", false, nullptr);
    return rc;
}
