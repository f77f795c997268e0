/*
 * Builds a registry with a single entry on first use and answers lookups by walking through it.
 * Create hands out fresh objects, while the entry itself stays owned by the registry, so callers
 * must not delete it.
 */
#include "motion/KinematicsItem.h"
#include <algorithm>
#include <memory>

namespace
{
class KinematicsTrivial : public KinematicsBase {};

class KinematicsItemTrivial : public KinematicsItem
{
public:
    KinematicsItemTrivial() : KinematicsItem(1, "Trivial", "Each axis drives its own motor.") {}
    KinematicsBase* Create() const override { return new KinematicsTrivial(); }
};
}

KinematicsItem::KinematicsItem(int i, std::string n, std::string d)
    : id(i), name(std::move(n)), description(std::move(d)) {}

std::string KinematicsItem::GetParamName(int i) const
{
    return (i >= 0 && i < GetParamCount()) ? paramNames[(size_t) i] : std::string();
}

double KinematicsItem::GetParamValue(int i) const
{
    // The bound is the number of names, not of values, so a subclass has to keep paramNames and
    // paramValues equally long.
    return (i >= 0 && i < GetParamCount()) ? paramValues[(size_t) i] : 0.0;
}

void KinematicsItem::SetParamValue(int i, double v)
{
    if (i >= 0 && i < GetParamCount()) paramValues[(size_t) i] = v;
}

const std::vector<KinematicsItem*>& KinematicsItem::GetRegistry()
{
    // Has to be declared before the list, whose initialiser fills it. It owns the entries until
    // exit, while the list holds bare pointers to them.
    static std::vector<std::unique_ptr<KinematicsItem>> owned;
    static std::vector<KinematicsItem*> list = [] {
        owned.push_back(std::make_unique<KinematicsItemTrivial>());
        std::vector<KinematicsItem*> l;
        for (auto& k : owned) l.push_back(k.get());
        std::sort(l.begin(), l.end(), [](auto* a, auto* b) { return a->GetId() < b->GetId(); });
        return l;
    }();
    return list;
}

KinematicsItem* KinematicsItem::FindByName(const std::string& n)
{
    // Returns the first match in id order.
    for (auto* k : GetRegistry()) if (k->GetName() == n) return k;
    return nullptr;
}

KinematicsItem* KinematicsItem::FindById(int i)
{
    for (auto* k : GetRegistry()) if (k->GetId() == i) return k;
    return nullptr;
}
