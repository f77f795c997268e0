#pragma once
// The settings panel of a kinematics, as the kinematics and its users see it:
// the panel shows the parameter values (millimetres inside) in its unit and
// gives them back. The unit rules live here (defined in the library, which
// converts with core/Units.h); showing and reading the fields is the panel's.
// The panels the system builds are framework components of the settings
// layer (KinematicsPanel), which derive from this class as well;
// this layer holds no user-interface code, so the interface stands on its own
// and a plug-in's panel needs nothing but this header.
//
// Threads: the message thread, like every panel.
#include <cstdint>
#include <string>
#include <vector>

class __attribute__((visibility("default"))) KinematicsBaseComp
{
public:
    KinematicsBaseComp() = default;
    virtual ~KinematicsBaseComp();
    KinematicsBaseComp(const KinematicsBaseComp&) = delete;
    KinematicsBaseComp& operator=(const KinematicsBaseComp&) = delete;

    /// Shows element i in field i (a missing element as 0) and refreshes the
    /// unit labels.
    virtual void SetValues(const std::vector<double>& values) = 0;
    /// Element i becomes field i's value in millimetres: overwritten when
    /// present, appended when not; later elements untouched. A panel without
    /// fields leaves the array as it is.
    virtual void GetValues(std::vector<double>& values) const = 0;

    /// 1: the panel shows inches; any other value millimetres.
    void SetUnits(int mode) { unitMode = mode; }
    int GetUnits() const { return unitMode; }
    /// "in" in inch mode, else "mm".
    std::string GetUnitText() const;
    /// Millimetres to the panel's unit, and back.
    double ToDisplay(double value) const;
    double FromDisplay(double value) const;

protected:
    int32_t unitMode = 0;
};
