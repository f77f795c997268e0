#pragma once
// How a subsystem gets its settings as a value of its own rather than reading
// the program-wide record: it names the fields of SettingsFields.def it reads
// in one list, a macro FIELDS(X) that calls X(name) once per field, and builds
// its value type from that list with VT_SETTINGS_VALUE. Each member has the
// type SettingsData gives the field. The value's owner builds it from the
// record (From) and hands it in.
//
// A value held by a library and read by its workers (VT_SETTINGS_HELD) is
// replaced field by field with whole stores, as the record itself is
// (SettingsData::StoreFields): a worker reading a number while a new value is
// handed in sees the old or the new number, never a mix of their bytes.
#include "core/SettingsData.h"
#include <cstddef>
#include <cstring>
#include <initializer_list>
#include <memory>

namespace SettingsValue
{
/// One whole-value store, so a worker reading the field at the same time sees
/// the old or the new value, never a mix of their bytes.
template <typename T>
void StoreOne(T& to, T value)
{
    __atomic_store(&to, &value, __ATOMIC_RELAXED);
}

template <typename T, size_t N>
void StoreOne(T (&to)[N], const T (&from)[N])
{
    for (size_t i = 0; i < N; ++i) StoreOne(to[i], from[i]);
}

/// One whole-value load: the counterpart of StoreOne for a worker that copies
/// a value its owner may be storing into.
template <typename T>
void LoadOne(T& to, const T& from)
{
    __atomic_load(&from, &to, __ATOMIC_RELAXED);
}

template <typename T, size_t N>
void LoadOne(T (&to)[N], const T (&from)[N])
{
    for (size_t i = 0; i < N; ++i) LoadOne(to[i], from[i]);
}

/// The record with the numbers SettingsFields.def gives as defaults (what a
/// load without a settings store gives them); texts empty.
inline std::unique_ptr<SettingsData> DefaultRecord()
{
    auto ByIndex = [](int i, std::initializer_list<double> v) { return i < (int) v.size() ? v.begin()[i] : 0.0; };
    (void) ByIndex;
    auto d = std::make_unique<SettingsData>();
#define VT_INT(name, rule, lo, hi, ...) d->name = static_cast<int>(__VA_ARGS__);
#define VT_INTS(name, count, rule, lo, hi, ...) \
    for (int i = 0; i < (count); ++i) d->name[i] = static_cast<int>(__VA_ARGS__);
#define VT_DBL(name, rule, lo, hi, ...) d->name = __VA_ARGS__;
#define VT_DBLS(name, count, rule, lo, hi, ...) \
    for (int i = 0; i < (count); ++i) d->name[i] = __VA_ARGS__;
#define VT_KINEMATICS(name, key) d->name = 1;
#include "core/SettingsFields.def"
    return d;
}
}

/// One member of a value, typed as the record's field.
#define VT_SETTINGS_MEMBER(name) decltype(SettingsData::name) name{};
/// Copies one field of the record `s` into the value `v`.
#define VT_SETTINGS_TAKE(name) std::memcpy(&v.name, &s.name, sizeof v.name);
/// Stores one field of the value `from` into the value `to`, whole.
#define VT_SETTINGS_STORE(name) SettingsValue::StoreOne(to.name, from.name);
/// Loads one field of the value `from` into the value `to`, whole.
#define VT_SETTINGS_LOAD(name) SettingsValue::LoadOne(to.name, from.name);

/// The members of the value type `Type` over the field list FIELDS, and its
/// builders: From (the record's values), Defaults (the defaults' values) and
/// StoreWhole (one value into another while workers read it) and LoadWhole
/// (a copy of a value its owner may be storing into).
#define VT_SETTINGS_VALUE(Type, FIELDS)                                         \
    FIELDS(VT_SETTINGS_MEMBER)                                                  \
    static Type From(const SettingsData& s)                                     \
    {                                                                           \
        Type v;                                                                 \
        FIELDS(VT_SETTINGS_TAKE)                                                \
        return v;                                                               \
    }                                                                           \
    static Type Defaults() { return From(*SettingsValue::DefaultRecord()); }   \
    static void StoreWhole(Type& to, const Type& from) { FIELDS(VT_SETTINGS_STORE) } \
    static void LoadWhole(Type& to, const Type& from) { FIELDS(VT_SETTINGS_LOAD) }

/// The value a library holds for its workers: all zero until its owner hands
/// one in (as the record is before it is loaded); HandIn replaces it.
#define VT_SETTINGS_HELD(Type)                                                  \
    static const Type& Current() { return Held(); }                             \
    static void HandIn(const Type& value) { StoreWhole(Held(), value); }        \
    /* A whole copy for a worker while a value may be handed in. */             \
    static Type Snapshot()                                                      \
    {                                                                           \
        Type v;                                                                 \
        LoadWhole(v, Held());                                                   \
        return v;                                                               \
    }                                                                           \
                                                                                \
private:                                                                        \
    static Type& Held()                                                         \
    {                                                                           \
        static Type held;                                                       \
        return held;                                                            \
    }                                                                           \
                                                                                \
public:
