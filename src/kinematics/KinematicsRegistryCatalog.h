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
    /// Creates a temporary object of the entry's class and reads its GetParams.
    std::vector<double> GetDefaults(size_t index) const override;
    /// SetParamValue for each parameter, then SetParams on a temporary object
    /// of the class (the current kinematics takes them when it is made).
    void AdoptParams(size_t index, const std::vector<double>& values) override;
};
