#pragma once
// A registry entry of a kinematics class: id, name (the settings file stores
// it), description, parameter names and the parameter values kept for the
// class. Entries register themselves as static KinematicsItemStore<T> objects;
// the registry is sorted by id, and an entry registered earlier wins over a
// later one with the same id.
//
// Threads: the registry changes only during static initialisation and at exit;
// lookups need no lock. Parameter values are read and written on the message
// thread (settings dialog, settings store).
#include <cstdarg>
#include <string>
#include <vector>
#include "kinematics/KinematicsBase.h"

class __attribute__((visibility("default"))) KinematicsItem
{
public:
    KinematicsItem(int id, std::string name, std::string description);
    virtual ~KinematicsItem();
    KinematicsItem(const KinematicsItem&) = delete;
    KinematicsItem& operator=(const KinematicsItem&) = delete;

    /// A new object of the registered class; the caller owns it.
    virtual KinematicsBase* Create() const = 0;

    int GetParamCount() const { return (int) paramNames.size(); }
    std::string GetParamName(int i) const;          ///< empty outside 0..count-1
    double GetParamValue(int i) const;              ///< 0.0 outside 0..count-1
    void SetParamValue(int i, double v);            ///< ignored outside 0..count-1
    const std::vector<double>& GetParamValues() const { return paramValues; }

    /// Entries sorted by ascending id (created empty on first use).
    static const std::vector<KinematicsItem*>& GetRegistry();
    static KinematicsItem* FindByName(const std::string& name);  ///< exact, case-sensitive
    static KinematicsItem* FindById(int id);
    /// The entry of the settings record's kinematics id, else the entry of id 1.
    static KinematicsItem* GetCurrent();

    const int id;
    const std::string name;
    const std::string description;
    std::vector<std::string> paramNames;
    std::vector<double> paramValues;

private:
    static std::vector<KinematicsItem*>& Registry();
};

/// Registers class T under an id and name; `count` parameter names follow as
/// zero-terminated texts. Define one static object per registered class.
template <typename T>
class KinematicsItemStore : public KinematicsItem
{
public:
    KinematicsItemStore(int id, const char* name, const char* description, int count, ...)
        : KinematicsItem(id, name, description)
    {
        va_list args;
        va_start(args, count);
        for (int i = 0; i < count; ++i)
        {
            paramNames.emplace_back(va_arg(args, const char*));
            paramValues.push_back(0.0);
        }
        va_end(args);
    }
    KinematicsBase* Create() const override { return new T(); }
};
