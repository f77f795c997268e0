/*
 * Splits a 32-bit address over four text fields and joins it again, so the fields themselves hold
 * the address.
 */
#include "settings/widgets/MyIPComponent.h"

MyIPComponent::MyIPComponent()
{
    AttachCaption(*this);
}

MyIPComponent::~MyIPComponent()
{
    for (auto& f : fields) f.removeListener(this);
}

void MyIPComponent::SetAddress(uint32_t address)
{
    for (int k = 0; k < 4; ++k)
    {
        MyTextEditor& f = fields[(size_t) k];
        f.SetCaption({});
        // Field k shows bits 8k to 8k+7: 0x0A01A8C0 appears as 192, 168, 1, 10.
        f.SetText(juce::String((address >> (8 * k)) & 0xffu));
        f.setBounds(50 * k, 0, 45, 22);
        f.setInputRestrictions(3, "0123456789");
        f.removeListener(this);
        f.addListener(this);
        addAndMakeVisible(f);
    }
}

uint32_t MyIPComponent::GetAddress() const
{
    uint32_t address = 0;
    for (int k = 0; k < 4; ++k)
        address |= (uint32_t) (fields[(size_t) k].getText().getIntValue() & 0xff) << (8 * k);
    return address;
}

void MyIPComponent::textEditorTextChanged(juce::TextEditor& field)
{
    const int v = juce::jlimit(0, 255, field.getText().getIntValue());
    const juce::String text(v);
    // Rewrites "999" as "255" and "007" as "7". The false argument sends no text change, so this
    // method is not entered again.
    if (field.getText() != text) field.setText(text, false);
    if (listener != nullptr) listener->OnIntChanged(this, (int) GetAddress());
}
