#pragma once
// The options of a DXF or HPGL import: filled from the settings record by the
// import command (and vtrun), copied whole into the converter thread. Lengths
// in drawing units times Scale; heights and speeds in millimetres.
#include "import/GCodeImportWriter.h"
#include <juce_core/juce_core.h>

struct SettingsData;

struct ImportCADOptions
{
    juce::String FilePath;
    juce::String FileType;
    bool ScriptEnabled = false;
    bool UnitsMM = true;
    double Scale = 1.0;
    int Extents = 0;
    bool InterpolateArcs = false;
    int Loops = 1;
    double FeedSpeed = 1500, PlungeSpeed = 100;
    bool UseToolChange = false, UseToolChangePause = false, UseSpindle = true;
    double SpindleSpeed = 24000;
    bool UseFlood = false, UseMist = false;
    int Mode = 0;
    bool UseUVW = false;
    int Plane = 0;
    bool SafeHeightEnabled = true;
    double SafeHeight = 5.0, StartHeight = 0.0, StepDown = 0.0, CutHeight = 0.0;
    bool TabEnabled = false;
    double TabDistance = 0.0, TabSize = 0.0;
    bool TangKnifeEnabled = false;
    ImportEventGroup BottomOff, TopOff, TopOn, BottomOn;

    /// The record as the settings' importCAD_ keys give it (FilePath and
    /// FileType empty).
    static ImportCADOptions FromSettings(const SettingsData& s);
    /// Every field FromSettings reads, back into `s`.
    void ToSettings(SettingsData& s) const;
};
