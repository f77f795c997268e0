#pragma once
// The two messages by which workers (preview builder, importers) report to
// the main form without touching it: a progress value and an end state. A
// worker creates one with new and posts it; the framework deletes it after
// its callback has run on the message thread.
//
// State codes: 0 preview cleared, 1 program loaded, 2 error in the program
// (text = the error), 3 run aborted, 4 intermediate (nothing), 5 import
// finished (text: what of the file was not imported, empty when all was),
// 6 import failed (text: why); anything else is ignored.
#include <juce_events/juce_events.h>
#include <cmath>

class MainForm_Progress_CB final : public juce::CallbackMessage
{
public:
    /// 0..1 a fraction; outside it (100 at a job's start) the bar animates.
    /// Any value but 0, NaN included, makes the form busy.
    explicit MainForm_Progress_CB(double v) : value(v), busy(!(v == 0.0)) {}
    void messageCallback() override;

    double value;
    juce::String text;
    bool busy;
};

class MainForm_State_CB final : public juce::CallbackMessage
{
public:
    explicit MainForm_State_CB(int c, juce::String t = {}) : code(c), text(std::move(t)) {}
    void messageCallback() override;

    int code;
    juce::String text;
};
