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
#include "motion/kinematics/KinematicsBase.h"

/// The current kinematics; null before start-up and after shut-down. Owned
/// through this pointer. Read it directly only on the message thread.
extern KinematicsBase* KinematicsInstance;

/// Makes `next` (owned from now on; may be null) current and deletes the
/// previous object once no Forward or Inverse runs on it.
void KinematicsInstanceReplace(KinematicsBase* next);

/// SetParams on the current kinematics, excluded from running transformations.
void KinematicsInstanceSetParams(const std::vector<double>& values);

/// The lock behind the two functions above and the exports: shared for a
/// transformation, exclusive for a change.
std::shared_mutex& KinematicsInstanceLock();
