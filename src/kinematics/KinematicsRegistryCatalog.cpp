/*
 * Presents the kinematics registry as plain entries and carries parameter values between it and
 * the caller. An index is a position in the id-sorted registry, the same order in which GetEntries
 * lists the entries, so a position taken from that list fits GetDefaults and AdoptParams.
 */
#include "kinematics/KinematicsRegistryCatalog.h"
#include "kinematics/KinematicsItem.h"
#include <memory>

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

namespace
{
KinematicsItem* EntryAt(size_t index)
{
    (void)KinematicsItem::GetCurrent();
    const auto registry = KinematicsItem::GetRegistry();
    return index < registry.size() ? registry[index] : nullptr;
}
}

std::vector<double> KinematicsRegistryCatalog::GetDefaults(size_t index) const
{
    // Stays empty for an index past the end, and also for a class whose GetParams writes nothing.
    std::vector<double> values;
    if (KinematicsItem* entry = EntryAt(index))
    {
        std::unique_ptr<KinematicsBase> object(entry->Create());
        if (object) object->GetParams(values);
    }
    return values;
}

void KinematicsRegistryCatalog::AdoptParams(size_t index, const std::vector<double>& values)
{
    KinematicsItem* entry = EntryAt(index);
    if (entry == nullptr) return;
    // The shorter list sets the bound: with three names and two values, the third stored value
    // keeps what it had.
    for (int p = 0; p < entry->GetParamCount() && p < static_cast<int>(values.size()); ++p)
        entry->SetParamValue(p, values[p]);
    std::unique_ptr<KinematicsBase> object(entry->Create());
    if (object) object->SetParams(values);
}
