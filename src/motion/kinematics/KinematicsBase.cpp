#include "motion/kinematics/KinematicsBase.h"
#include "motion/kinematics/KinematicsItem.h"
#include <cmath>

// The panel type is completed by the settings widgets; until they exist no
// object creates one, so there is nothing to delete here.
KinematicsBase::~KinematicsBase() = default;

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
