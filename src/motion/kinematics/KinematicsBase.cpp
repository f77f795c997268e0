#include "motion/kinematics/KinematicsBase.h"
#include "motion/kinematics/KinematicsItem.h"

// The panel type is completed by the settings widgets; until they exist no
// object creates one, so there is nothing to delete here.
KinematicsBase::~KinematicsBase() = default;

std::string KinematicsBase::GetName() const
{
    const KinematicsItem* item = KinematicsItem::FindById(GetIdx());
    return item != nullptr ? item->name : std::string();
}
