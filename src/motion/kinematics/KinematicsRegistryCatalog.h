#pragma once
// The kinematics registry (KinematicsItem) as the settings record reads it:
// start-up publishes one as KinematicsCatalogInstance.
//
// Threads: the registry never changes once built, so any thread may ask.
#include "core/CoreInstances.h"

class KinematicsRegistryCatalog final : public KinematicsCatalog
{
public:
    std::vector<Entry> GetEntries() const override;
};
