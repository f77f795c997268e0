#pragma once
// The kinematics registry. For now it holds the trivial kinematics only (no
// parameters); the kinematics family replaces this file's contents when the
// motion engine lands.
//
// Threads: the registry is built once on first use and never changed after.
#include <string>
#include <vector>

class KinematicsBase
{
public:
    virtual ~KinematicsBase() = default;
    virtual void GetParams(std::vector<double>& values) const { values.clear(); }
    virtual void SetParams(const std::vector<double>&) {}
};

class KinematicsItem
{
public:
    KinematicsItem(int id, std::string name, std::string description);
    virtual ~KinematicsItem() = default;
    /// A new kinematics object of this entry; the caller deletes it.
    virtual KinematicsBase* Create() const = 0;

    int GetId() const { return id; }
    const std::string& GetName() const { return name; }
    const std::string& GetDescription() const { return description; }

    int GetParamCount() const { return (int) paramNames.size(); }
    std::string GetParamName(int i) const;
    double GetParamValue(int i) const;
    void SetParamValue(int i, double v);

    /// Entries sorted by id.
    static const std::vector<KinematicsItem*>& GetRegistry();
    static KinematicsItem* FindByName(const std::string& name);
    static KinematicsItem* FindById(int id);

protected:
    int id;
    std::string name, description;
    std::vector<std::string> paramNames;
    std::vector<double> paramValues;
};
