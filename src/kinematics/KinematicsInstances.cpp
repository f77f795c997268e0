#include "kinematics/KinematicsInstances.h"
#include <mutex>

KinematicsBase* KinematicsInstance = nullptr;

std::shared_mutex& KinematicsInstanceLock()
{
    static std::shared_mutex lock;
    return lock;
}

void KinematicsInstanceReplace(KinematicsBase* next)
{
    KinematicsBase* old;
    {
        std::unique_lock<std::shared_mutex> g(KinematicsInstanceLock());
        old = KinematicsInstance;
        KinematicsInstance = next;
    }
    // No reader can hold `old` any more: each takes the shared lock before
    // reading the pointer and keeps it until its transformation returns.
    if (old != next)
        delete old;
}

void KinematicsInstanceSetParams(const std::vector<double>& values)
{
    std::unique_lock<std::shared_mutex> g(KinematicsInstanceLock());
    if (KinematicsInstance != nullptr)
        KinematicsInstance->SetParams(values);
}
