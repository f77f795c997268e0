#include "motion/kinematics/KinematicsRegistryCatalog.h"
#include "motion/kinematics/KinematicsItem.h"

std::vector<KinematicsCatalog::Entry> KinematicsRegistryCatalog::GetEntries() const
{
    // GetCurrent names the trivial entry, which keeps its registration linked
    // in even when nothing else refers to it.
    (void)KinematicsItem::GetCurrent();
    std::vector<Entry> out;
    for (const KinematicsItem* k : KinematicsItem::GetRegistry())
    {
        Entry entry{ k->id, k->name, {} };
        for (int p = 0; p < k->GetParamCount(); ++p)
            entry.params.push_back({ k->GetParamName(p), k->GetParamValue(p) });
        out.push_back(std::move(entry));
    }
    return out;
}
