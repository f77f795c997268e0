/*
 * Copies the registry, in its id order, into a list of entries, each parameter becoming a pair of
 * name and current value.
 */
#include "motion/KinematicsRegistryCatalog.h"
#include "motion/KinematicsItem.h"

std::vector<KinematicsCatalog::Entry> KinematicsRegistryCatalog::GetEntries() const
{
    std::vector<Entry> out;
    for (const KinematicsItem* k : KinematicsItem::GetRegistry())
    {
        Entry entry{ k->GetId(), k->GetName(), {} };
        for (int p = 0; p < k->GetParamCount(); ++p)
            entry.params.push_back({ k->GetParamName(p), k->GetParamValue(p) });
        out.push_back(std::move(entry));
    }
    return out;
}
