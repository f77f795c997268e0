#pragma once
// Choice from a list. Forms add items with the framework's addItem (ids 1 and
// up). A pick by the user reports OnIntChanged with the selected item id;
// SetSelectedId never reports (an id no item has clears the selection).
// Message thread only.
#include "settings/widgets/MyBaseComp.h"

class MyComboBox : public juce::ComboBox, public MyBaseComp, public juce::ComboBox::Listener
{
public:
    MyComboBox();
    ~MyComboBox() override;
    void SetSelectedId(int id) { setSelectedId(id, juce::dontSendNotification); }
    void comboBoxChanged(juce::ComboBox*) override;
};
