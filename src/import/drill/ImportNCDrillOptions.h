#pragma once
// What a drill-file import is asked to make: the file's coordinate format
// (found by detection, confirmed by the user) and the writer's feeds and
// heights. Lengths in millimetres, speeds in millimetres per minute.
#include <juce_core/juce_core.h>

struct ImportNCDrillOptions
{
    juce::String FileName;
    bool Metric = true, KeepLeadingZeros = true, KeepTrailingZeros = true;
    int IntegerDigits = 0, DecimalDigits = 0;
    bool ScriptEnabled = false;
    double FeedSpeed = 1500, PlungeSpeed = 100, SafeHeight = 5, StartHeight = 0, CutHeight = -3;
    bool UseToolChange = false, UseSpindle = true;
    double SpindleSpeed = -1;
    bool UseFlood = false, UseMist = false, Mirror = false;
    double PCBSizeX = 0, PCBSizeY = 0;

    /// The settings record's "importNCDrill_" fields; the format fields keep
    /// their initial values.
    static ImportNCDrillOptions FromSettings(const juce::String& fileName);
    /// Writes the fields FromSettings reads back into the settings record
    /// (the format stays out: it belongs to each file).
    void ToSettings() const;
};
