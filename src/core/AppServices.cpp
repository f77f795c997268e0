/*
 * Routes log lines, status texts and kinematics lookups to the object a global pointer names, with
 * a fallback while that pointer is null. The pointers are defined here and start out null. Both
 * kinematics lookups search the list KinematicsList returns, so they work the same on catalog
 * entries and on the fallback entry.
 */
#include "core/AppServices.h"
#include "core/StdoutLine.h"

LogSink* LogSinkInstance = nullptr;
KinematicsCatalog* KinematicsCatalogInstance = nullptr;
MdiHistoryPanel* MdiHistoryPanelInstance = nullptr;

namespace AppServices
{
void LogAdd(const std::string& text, bool timed)
{
    if (LogSink* sink = LogSinkInstance) { sink->AddLogLine(text, timed); return; }
    StdoutLine::Write(text);
}

void SetStatusText(const std::string& text)
{
    if (LogSink* sink = LogSinkInstance) { sink->ShowStatusText(text); return; }
    // Without a status line, an empty text (clearing it) has nothing to log.
    if (!text.empty()) LogAdd(text, false);
}

std::vector<KinematicsInfo> KinematicsList()
{
    if (const KinematicsCatalog* catalog = KinematicsCatalogInstance) return catalog->GetEntries();
    return { KinematicsInfo{ 1, "Trivial", {} } };
}

int KinematicsIdByName(const std::string& name, int fallback)
{
    // The first match wins, so of two entries with the same name the earlier one gives the id.
    for (const auto& k : KinematicsList())
        if (k.name == name) return k.id;
    return fallback;
}

std::string KinematicsNameById(int id)
{
    for (const auto& k : KinematicsList())
        if (k.id == id) return k.name;
    return {};
}

}
