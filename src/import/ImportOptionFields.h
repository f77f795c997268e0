#pragma once
// How an import option record meets the settings record: each record lists
// its fields once, beside it, as VT_IMPORT_<KIND>_FIELDS(FLAG, VALUE, P), and
// declares, reads (From) and stores (To) them from that list with the macros
// below, P being the record's key prefix ("importGerber_"). An entry
// FLAG(P, Name, default) or VALUE(P, Name, default) stands for the settings
// field <P>Name ("importGerber_FeedSpeed"):
// - a flag is a bool in the record, stored as 1 or 0 and read as set above 0,
//   as the settings file's Flag rule reads it;
// - a value has the settings field's own type (SettingsFields.def through
//   SettingsData) and is copied as it is.
// A record's own fields outside its list (the file, a drill file's format)
// are no settings and stay as they are.
#include "core/SettingsData.h"

namespace ImportOptionFields
{
inline void Take(bool& field, const int& stored) { field = stored > 0; }
template <typename T>
void Take(T& field, const T& stored) { field = stored; }

inline void Give(int& stored, const bool& field) { stored = field ? 1 : 0; }
template <typename T>
void Give(T& stored, const T& field) { stored = field; }
}

/// The record's member of an entry.
#define VT_OPTION_FLAG_MEMBER(P, name, dflt) bool name = dflt;
#define VT_OPTION_VALUE_MEMBER(P, name, dflt) decltype(SettingsData::P##name) name = dflt;
/// From: the record `o` from the settings `s`; To: the settings `s` from this record.
#define VT_OPTION_TAKE(P, name, dflt) ImportOptionFields::Take(o.name, s.P##name);
#define VT_OPTION_GIVE(P, name, dflt) ImportOptionFields::Give(s.P##name, name);
