/*
 * Gives C callers access to the current kinematics. Each call takes the shared lock before it
 * reads the instance pointer and keeps it until the object has answered, so a replacement or
 * parameter change has to wait. Results of a transformation are also checked for finite numbers
 * before success is reported.
 */
#include "kinematics/KinematicsExports.h"
#include <cmath>
#include <mutex>
#include <string>
#include "kinematics/KinematicsInstances.h"

namespace
{
// A transformation that turns finite input into a non-finite output has no
// answer: report it as a failure rather than hand NaN positions on as valid.
bool FiniteWhereInputFinite(const double* in, const double* out)
{
    // Values are paired by index: a NaN at input 3 excuses output 3 only, while a NaN at output 0
    // from a finite input 0 is a failure.
    for (int i = 0; i < 9; ++i)
        if (std::isfinite(in[i]) && ! std::isfinite(out[i]))
            return false;
    return true;
}
}

int kinematics_GetName(wchar_t* buffer)
{
    if (buffer == nullptr)
        return 0;
    // The name is copied out under the lock, so the buffer can be filled after the lock is
    // released.
    std::string name;
    {
        std::shared_lock<std::shared_mutex> g(KinematicsInstanceLock());
        if (KinematicsInstance == nullptr)
            return 0;
        name = KinematicsInstance->GetName();
    }
    constexpr int capacity = 260;
    int i = 0;
    for (; i < capacity && i < (int) name.size(); ++i)
        buffer[i] = (wchar_t) (unsigned char) name[(size_t) i];
    for (; i < capacity; ++i)
        buffer[i] = 0;
    return capacity;
}

int kinematics_GetIdx()
{
    std::shared_lock<std::shared_mutex> g(KinematicsInstanceLock());
    return KinematicsInstance != nullptr ? KinematicsInstance->GetIdx() : 0;
}

int kinematics_Forward(const double* joints, double* axes)
{
    std::shared_lock<std::shared_mutex> g(KinematicsInstanceLock());
    if (KinematicsInstance == nullptr || joints == nullptr || axes == nullptr)
        return 0;
    // The check runs only after Forward succeeds, so axes may already hold values when 0 is
    // returned; use them only after a 1.
    return KinematicsInstance->Forward(joints, axes) && FiniteWhereInputFinite(joints, axes) ? 1 : 0;
}

int kinematics_Inverse(const double* axes, double* joints)
{
    std::shared_lock<std::shared_mutex> g(KinematicsInstanceLock());
    if (KinematicsInstance == nullptr || axes == nullptr || joints == nullptr)
        return 0;
    // The same check with the roles swapped: axes are the input, joints the result.
    return KinematicsInstance->Inverse(axes, joints) && FiniteWhereInputFinite(axes, joints) ? 1 : 0;
}

int kinematics_Limits(void* p1, void* p2, void* p3, void* p4)
{
    std::shared_lock<std::shared_mutex> g(KinematicsInstanceLock());
    return KinematicsInstance != nullptr && KinematicsInstance->Limits(p1, p2, p3, p4) ? 1 : 0;
}
