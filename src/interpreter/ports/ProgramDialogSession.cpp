#include "interpreter/ports/ProgramDialogSession.h"
#include "interpreter/state/GCodeDialog.h"
#include "interpreter/tables/NamedParamTable.h"
#include "core/SList.h"

namespace Interpreter
{
ProgramDialogSession::ProgramDialogSession(const GCodeDialog& dialog, NamedParamTable& table)
    : globals(table), closedEvent(false)
{
    int length = 0;
    const char* text = dialog.GetTitle(length);
    title.assign(text, static_cast<size_t>(length));
    SList* node = dialog.GetFirstField();
    while (const GCodeDialogField* f = dialog.NextField(node))
        fields.push_back(Field{ f->label, f->paramName, f->decimals, f->ValueOrDefault(), f->minimum, f->maximum });
}

bool ProgramDialogSession::Accept(const std::vector<double>& values)
{
    std::lock_guard<std::mutex> guard(lock);
    if (finished || values.size() < fields.size()) return false;
    for (size_t i = 0; i < fields.size(); ++i)
        globals.Set(fields[i].paramName.c_str(), 0, 0, values[i]);
    accepted = true;
    return true;
}

bool ProgramDialogSession::Wait(int stepMs, const std::function<bool()>& stop)
{
    for (;;)
    {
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
