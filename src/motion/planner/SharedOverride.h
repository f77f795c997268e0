#pragma once
// The feed and traverse overrides are settings fields that the operator's
// thread writes whole (atomically) while the planner runs on the engine
// thread; every planner read goes through these loads so it sees either the
// old or the new factor, never a torn value, and races with no writer.
#include "core/SettingsData.h"

namespace SharedOverride
{
inline double Load(const double& field) { return SettingsData::LoadShared(field); }

inline double Feed() { return Load(SettingsDataInstance.speedFeedOverride); }
inline double Traverse() { return Load(SettingsDataInstance.speedTraverseOverride); }
}
