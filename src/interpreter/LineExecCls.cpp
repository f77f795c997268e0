#include "interpreter/LineExecCls.h"
#include "interpreter/InterpCls.h"

namespace Interpreter
{
void LineExecCls::ApplyAssignments()
{
    LineBlock& b = owner->block;
    InterpState& st = owner->state;
    // All of a line's assignments land after the line, so #1=5 #2=#1 gives #2
    // the value #1 had before.
    b.pendingNumbered.ApplyTo(st.params, InterpState::paramCount);
    NamedParam* pos = b.pendingNamed.First();
    while (const NamedParam* p = b.pendingNamed.Next(pos))
    {
        if (p->name[0] == '_') st.globals.Set(p->name, 0, 0, p->value);
        else st.Level().locals.Set(p->name, 0, 0, p->value);
    }
}

int LineExecCls::ExecLine()
{
    LineBlock& b = owner->block;
    ApplyAssignments();
    owner->state.AdvanceLine();
    b.reExecute = false;
    return b.programEnd ? -1 : 0;
}
}
