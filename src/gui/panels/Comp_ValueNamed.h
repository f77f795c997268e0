#pragma once
// A row showing a named parameter of the interpreter, looked up by name on
// every refresh (an entry may be deleted and made again between two ticks);
// length values follow the inch display. Message thread only.
#include "gui/panels/Comp_BaseValue.h"

class Comp_ValueNamed : public Comp_BaseValue
{
public:
    void SetName(const juce::String& text) { name = text.toStdString(); }
    void UpdateState() override;
    /// NaN without an interpreter or such a parameter.
    static double Read(const std::string& name);

private:
    std::string name;
};
