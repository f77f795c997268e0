/*
 * Supplies what all kinematics classes share: the panel's unit conversion, the panel's creation
 * and deletion, the name lookup and helpers for parameter arrays. GetIdx, answered by the derived
 * class, selects both the panel and the registry entry.
 */
#include "kinematics/KinematicsBase.h"
#include "core/Units.h"
#include "kinematics/KinematicsInstances.h"
#include "kinematics/KinematicsItem.h"
#include <cmath>

KinematicsBaseComp::~KinematicsBaseComp() = default;

std::string KinematicsBaseComp::GetUnitText() const { return Units::IsInch(unitMode) ? "in" : "mm"; }

double KinematicsBaseComp::ToDisplay(double value) const { return Units::ToShown(value, Units::IsInch(unitMode)); }

double KinematicsBaseComp::FromDisplay(double value) const { return Units::FromShown(value, Units::IsInch(unitMode)); }

KinematicsPanelMaker* KinematicsPanelMakerInstance = nullptr;

KinematicsBase::~KinematicsBase()
{
    delete comp;
}

KinematicsBaseComp* KinematicsBase::GetComp()
{
    // A null from the maker is not remembered, so the next call asks again.
    if (comp == nullptr && KinematicsPanelMakerInstance != nullptr) comp = KinematicsPanelMakerInstance->Make(GetIdx());
    return comp;
}

std::string KinematicsBase::GetName() const
{
    const KinematicsItem* item = KinematicsItem::FindById(GetIdx());
    return item != nullptr ? item->name : std::string();
}

void KinematicsBase::PutParam(std::vector<double>& values, size_t i, double v)
{
    if (i < values.size())
        values[i] = v;
    else
    {
        // Here i is at least the size, so resize only grows: two values with i = 4 become the two,
        // 0, 0 and v.
        values.resize(i, 0.0);
        values.push_back(v);
    }
}

bool KinematicsBase::AllFinite(const double* values, int n)
{
    for (int i = 0; i < n; ++i)
        if (! std::isfinite(values[i])) return false;
    return true;
}
