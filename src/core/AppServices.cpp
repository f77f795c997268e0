#include "core/AppServices.h"
#include <cstdio>
#include <mutex>

namespace AppServices
{
Hooks& Get()
{
    static Hooks hooks;
    return hooks;
}

void LogAdd(const std::string& text, bool timed)
{
    auto& h = Get();
    if (h.logAdd) { h.logAdd(text, timed); return; }
    static std::mutex m;
    std::lock_guard<std::mutex> lock(m);
    std::fwrite(text.data(), 1, text.size(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

void SetStatusText(const std::string& text)
{
    auto& h = Get();
    if (h.setStatusText) { h.setStatusText(text); return; }
    // Without a status line, an empty text (clearing it) has nothing to log.
    if (!text.empty()) LogAdd(text, false);
}

std::string CommandScript(int commandId)
{
    auto& h = Get();
    return h.commandScript ? h.commandScript(commandId) : std::string();
}

std::vector<KinematicsInfo> KinematicsList()
{
    auto& h = Get();
    if (h.kinematicsList) return h.kinematicsList();
    return { KinematicsInfo{ 1, "Trivial", {} } };
}

int KinematicsIdByName(const std::string& name, int fallback)
{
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
