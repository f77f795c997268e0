#include "settings/widgets/MySlider.h"
#include <limits>

MySlider::MySlider()
{
    captionLabel.attachToComponent(this, true);
    // The unit label follows the slider like its caption; the page layout
    // then moves it right of the value.
    unitLabel.attachToComponent(this, true);
    AddListener(this);
    RebuildChildren();
    SetDefaultMenuEnabled(true);
    SetRange(-100, 100, 0.1, 0, 0, std::numeric_limits<double>::quiet_NaN());
}

MySlider::~MySlider()
{
    RemoveListener(this);
}

void MySlider::ValueChanged(MySliderBase*)
{
    if (listener != nullptr) listener->OnDoubleChanged(this, GetValue());
}
