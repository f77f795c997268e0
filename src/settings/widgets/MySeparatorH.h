#pragma once
// An etched horizontal rule that fills a settings page row (6 px high).
// It has no caption and reports nothing. Message thread only.
#include "settings/widgets/MyBaseComp.h"

class MySeparatorH : public juce::Component, public MyBaseComp
{
public:
    MySeparatorH();
    void paint(juce::Graphics& g) override;
};
