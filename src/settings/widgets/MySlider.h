#pragma once
// The numeric input as forms use it: MySliderBase with the widget record.
// Every notified change reaches the form as OnDoubleChanged; SetValue shows a
// value without reporting it back. An unconfigured slider spans -100..100 in
// steps of 0.1. Message thread only.
#include "settings/widgets/MyBaseComp.h"
#include "settings/widgets/MySliderBase.h"

class MySlider : public MySliderBase, public MyBaseComp, public MySliderBase::Listener
{
public:
    MySlider();
    ~MySlider() override;
    void SetValue(double value) { MySliderBase::SetValue(value, juce::dontSendNotification); }
    void ValueChanged(MySliderBase*) override;
};
