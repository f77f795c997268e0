#pragma once
// A row showing an expression of the interpreter, evaluated on every refresh
// while the row is showing. A failed evaluation shows "---", never the last
// good value. Message thread only.
#include "gui/panels/Comp_BaseValue.h"

class Comp_ValueExpr : public Comp_BaseValue
{
public:
    void SetExpression(const juce::String& text) { expression = text; }
    void UpdateState() override;
    /// The value of `text`; NaN without an interpreter or on any error.
    static double Evaluate(const juce::String& text);

private:
    juce::String expression;
};
