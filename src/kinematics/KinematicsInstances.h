#pragma once
// The current kinematics. Status reads convert motor positions through it on
// the controller's threads while the message thread may re-parameterise or
// replace it (settings dialog, settings file), so every use from another
// thread goes through kinematics_Forward / kinematics_Inverse
// (KinematicsExports.h), which hold a shared lock across the call, and every
// change goes through the two functions below, which take it exclusively and
// delete a replaced object only after no transformation uses it.
//
// Set and cleared only by the start-up and shut-down sequence (and the
// settings handlers through KinematicsInstanceReplace).
#include <shared_mutex>
#include <vector>
#include "kinematics/KinematicsBase.h"

/// Makes the settings panel of the kinematics with an id (KinematicsBase::
/// GetComp); the settings layer implements it and start-up publishes it.
class KinematicsPanelMaker
{
public:
    virtual ~KinematicsPanelMaker() = default;
    /// A new panel for kinematics `id`, owned by the caller; null when the
    /// class has none. Message thread.
    virtual KinematicsBaseComp* Make(int id) = 0;
};
/// Null before start-up publishes it and after shut-down: no panels then.
extern KinematicsPanelMaker* KinematicsPanelMakerInstance;

/// The current kinematics; null before start-up and after shut-down. Owned
/// through this pointer. Read it directly only on the message thread.
extern KinematicsBase* KinematicsInstance;

/// Makes `next` (owned from now on; may be null) current and deletes the
/// previous object once no Forward or Inverse runs on it.
__attribute__((visibility("default"))) void KinematicsInstanceReplace(KinematicsBase* next);

/// SetParams on the current kinematics, excluded from running transformations.
void KinematicsInstanceSetParams(const std::vector<double>& values);

/// The lock behind the two functions above and the exports: shared for a
/// transformation, exclusive for a change.
std::shared_mutex& KinematicsInstanceLock();
