#pragma once
// The interface of a kinematics: joint values (motor positions) to axis values
// (the X..W positions programs address) and back. Both are nine doubles in the
// axis order of AxisVec; lengths in millimetres, angles in degrees. A class
// transforms the values its geometry concerns and copies the others.
//
// Ownership: an object owns its settings panel (`comp`). The system's classes
// make theirs on the first GetComp, through the panel maker the settings layer
// publishes (KinematicsPanelMaker); without one (headless, before the user
// interface exists) they have none. A plug-in's class may make its own in its
// constructor. The current object is reached through
// KinematicsInstance (KinematicsInstances.h); objects made for the settings
// pages or for loading settings belong to their creators.
//
// Threads: `Forward` and `Inverse` allocate nothing and take no lock, so one
// object may transform on several threads at once; `SetParams` must not run
// beside them (the current object is re-parameterised only through
// KinematicsInstanceSetParams, which excludes transformations).
#include <string>
#include <vector>

#include "kinematics/KinematicsBaseComp.h"

class __attribute__((visibility("default"))) KinematicsBase
{
public:
    KinematicsBase() = default;
    virtual ~KinematicsBase();
    KinematicsBase(const KinematicsBase&) = delete;
    KinematicsBase& operator=(const KinematicsBase&) = delete;

    /// The class's kinematics id, a constant of the class.
    virtual int GetIdx() const = 0;
    /// Adopts parameter values in the class's parameter order.
    virtual void SetParams(const std::vector<double>& values) = 0;
    /// Writes the parameters: element i overwritten when present, appended
    /// when not; later elements untouched; no parameters leaves the array as is.
    virtual void GetParams(std::vector<double>& values) const = 0;
    /// Joints to axes; false when the joints have no axis position.
    virtual bool Forward(const double* joints, double* axes) const = 0;
    /// Axes to joints; false when the position cannot be reached.
    virtual bool Inverse(const double* axes, double* joints) const = 0;
    /// Four pointer-sized arguments; no kinematics of the system uses them.
    virtual bool Limits(void* p1, void* p2, void* p3, void* p4) const = 0;

    /// The name of the first registry entry with this class's id; empty when none.
    std::string GetName() const;
    /// The object's settings panel; made on the first call when the class has
    /// none yet and a panel maker is published; null without. Message thread.
    KinematicsBaseComp* GetComp();

protected:
    /// GetParams' rule for one value: element i overwritten, or appended when
    /// the array is shorter (values before i are then filled with 0).
    static void PutParam(std::vector<double>& values, size_t i, double v);
    /// True when the first `n` values are all finite numbers.
    static bool AllFinite(const double* values, int n);

    KinematicsBaseComp* comp = nullptr;  ///< owned; deleted with the object
};
