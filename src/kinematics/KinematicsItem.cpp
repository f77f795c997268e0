#include "kinematics/KinematicsItem.h"
#include <algorithm>
#include "core/SettingsData.h"
#include "kinematics/Kinematics_Trivial.h"

std::vector<KinematicsItem*>& KinematicsItem::Registry()
{
    // Built on first use, so entries registering during static
    // initialisation find it whatever the order of the files.
    static std::vector<KinematicsItem*> registry;
    return registry;
}

const std::vector<KinematicsItem*>& KinematicsItem::GetRegistry()
{
    return Registry();
}

namespace
{
// The index after every entry whose id is not above `id`: a new entry goes
// behind the entries of its own id, so the first one keeps precedence.
size_t InsertIndex(const std::vector<KinematicsItem*>& r, int id)
{
    size_t first = 0, last = r.size();
    while (first < last)
    {
        if (r[first]->id == id)
        {
            // Skip the whole run of equal ids.
            while (first < r.size() && r[first]->id == id) ++first;
            return first;
        }
        const size_t half = (first + last) / 2;
        if (half == first)
            return id >= r[first]->id ? first + 1 : first;
        if (id >= r[half]->id) first = half; else last = half;
    }
    return first;
}
}

KinematicsItem::KinematicsItem(int i, std::string n, std::string d)
    : id(i), name(std::move(n)), description(std::move(d))
{
    auto& r = Registry();
    r.insert(r.begin() + (std::ptrdiff_t) InsertIndex(r, id), this);
}

KinematicsItem::~KinematicsItem()
{
    auto& r = Registry();
    auto it = std::find(r.begin(), r.end(), this);
    if (it != r.end()) r.erase(it);
}

std::string KinematicsItem::GetParamName(int i) const
{
    return (i >= 0 && i < GetParamCount()) ? paramNames[(size_t) i] : std::string();
}

double KinematicsItem::GetParamValue(int i) const
{
    return (i >= 0 && i < (int) paramValues.size()) ? paramValues[(size_t) i] : 0.0;
}

void KinematicsItem::SetParamValue(int i, double v)
{
    if (i >= 0 && i < (int) paramValues.size()) paramValues[(size_t) i] = v;
}

KinematicsItem* KinematicsItem::FindByName(const std::string& n)
{
    const std::vector<KinematicsItem*> copy = Registry();
    for (auto* k : copy) if (k->name == n) return k;
    return nullptr;
}

KinematicsItem* KinematicsItem::FindById(int i)
{
    const std::vector<KinematicsItem*> copy = Registry();
    for (auto* k : copy) if (k->id == i) return k;
    return nullptr;
}

KinematicsItem* KinematicsItem::GetCurrent()
{
    if (auto* k = FindById(SettingsDataInstance.motionKinematicsId)) return k;
    if (auto* k = FindById(1)) return k;
    // Id 1 is always registered; naming its entry also keeps its object file
    // (and so its static registration) in every program linking this library.
    return &Kinematics_TrivialEntry();
}

