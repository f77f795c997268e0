#pragma once
// What a drill-file import is asked to make: the file's coordinate format
// (found by detection, confirmed by the user) and the writer's feeds and
// heights. Lengths in millimetres, speeds in millimetres per minute.
#include "import/ImportOptionFields.h"
#include <juce_core/juce_core.h>

/// The record's settings fields (see ImportOptionFields.h).
#define VT_IMPORT_NCDRILL_FIELDS(FLAG, VALUE, P) \
    FLAG(P, ScriptEnabled, false) VALUE(P, FeedSpeed, 1500) VALUE(P, PlungeSpeed, 100) VALUE(P, SafeHeight, 5) \
    VALUE(P, StartHeight, 0) VALUE(P, CutHeight, -3) FLAG(P, UseToolChange, false) FLAG(P, UseSpindle, true) \
    FLAG(P, UseFlood, false) FLAG(P, UseMist, false) FLAG(P, Mirror, false) VALUE(P, PCBSizeX, 0) \
    VALUE(P, PCBSizeY, 0)

struct ImportNCDrillOptions
{
    juce::String FileName;
    /// The file's format: found by detection, confirmed by the user.
    bool Metric = true, KeepLeadingZeros = true, KeepTrailingZeros = true;
    int IntegerDigits = 0, DecimalDigits = 0;

    double SpindleSpeed = -1;
    VT_IMPORT_NCDRILL_FIELDS(VT_OPTION_FLAG_MEMBER, VT_OPTION_VALUE_MEMBER, importNCDrill_)

    /// The record as the settings' importNCDrill_ fields give it (FileName
    /// empty, the format fields at their initial values).
    static ImportNCDrillOptions From(const SettingsData& s);
    /// Every field From reads, back into `s` (the format stays out: it
    /// belongs to each file).
    void To(SettingsData& s) const;
};
