#pragma once
// An etched vertical rule, 8 px wide. It has no caption and reports nothing.
// Message thread only.
#include "settings/widgets/MyBaseComp.h"

class MySeparatorV : public juce::Component, public MyBaseComp
{
public:
    MySeparatorV();
    void paint(juce::Graphics& g) override;
};
