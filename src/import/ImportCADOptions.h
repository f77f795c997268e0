#pragma once
// The options of a DXF or HPGL import: filled from the settings record by the
// import command (and vtrun), copied whole into the converter thread. Lengths
// in drawing units times Scale; heights and speeds in millimetres.
#include "import/GCodeImportWriter.h"
#include "import/ImportOptionFields.h"
#include <juce_core/juce_core.h>

/// The record's settings fields (see ImportOptionFields.h); GROUP(P, Name) is
/// an event group, its fields <P><Name><Field> as VT_IMPORT_EVENT_FIELDS
/// lists them.
#define VT_IMPORT_CAD_FIELDS(FLAG, VALUE, GROUP, P) \
    FLAG(P, ScriptEnabled, false) FLAG(P, UnitsMM, true) VALUE(P, Scale, 1.0) VALUE(P, Extents, 0) \
    FLAG(P, InterpolateArcs, false) VALUE(P, Loops, 1) VALUE(P, FeedSpeed, 1500) VALUE(P, PlungeSpeed, 100) \
    FLAG(P, UseToolChange, false) FLAG(P, UseToolChangePause, false) FLAG(P, UseSpindle, true) \
    VALUE(P, SpindleSpeed, 24000) FLAG(P, UseFlood, false) FLAG(P, UseMist, false) VALUE(P, Mode, 0) \
    FLAG(P, UseUVW, false) VALUE(P, Plane, 0) FLAG(P, SafeHeightEnabled, true) VALUE(P, SafeHeight, 5.0) \
    VALUE(P, StartHeight, 0.0) VALUE(P, StepDown, 0.0) VALUE(P, CutHeight, 0.0) FLAG(P, TabEnabled, false) \
    VALUE(P, TabDistance, 0.0) VALUE(P, TabSize, 0.0) FLAG(P, TangKnifeEnabled, false) \
    GROUP(P, BottomOff) GROUP(P, TopOff) GROUP(P, TopOn) GROUP(P, BottomOn)
/// The fields of an event group (ImportEventGroup), each a flag but Delay.
#define VT_IMPORT_EVENT_FIELDS(FIELD, P, group) \
    FIELD(P, group, Spindle) FIELD(P, group, Flood) FIELD(P, group, Mist) FIELD(P, group, Delay) \
    FIELD(P, group, Pause)

struct ImportCADOptions
{
    juce::String FilePath;
    juce::String FileType;
#define VT_CAD_GROUP(P, name) ImportEventGroup name;
    VT_IMPORT_CAD_FIELDS(VT_OPTION_FLAG_MEMBER, VT_OPTION_VALUE_MEMBER, VT_CAD_GROUP, importCAD_)
#undef VT_CAD_GROUP

    /// The record as the settings' importCAD_ fields give it (FilePath and
    /// FileType empty).
    static ImportCADOptions From(const SettingsData& s);
    /// Every field From reads, back into `s`.
    void To(SettingsData& s) const;
};
