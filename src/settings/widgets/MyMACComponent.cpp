/*
 * Splits a hardware address over six hexadecimal fields and joins it again, so the fields
 * themselves hold the address.
 */
#include "settings/widgets/MyMACComponent.h"

namespace
{
juce::String ByteText(int v)
{
    return juce::String::toHexString(v).toUpperCase();
}
}

MyMACComponent::MyMACComponent()
{
    AttachCaption(*this);
}

MyMACComponent::~MyMACComponent()
{
    for (auto& f : fields) f.removeListener(this);
}

void MyMACComponent::SetAddress(uint64_t address)
{
    for (int k = 0; k < 6; ++k)
    {
        MyTextEditor& f = fields[(size_t) k];
        f.SetCaption({});
        // The lowest byte goes to the leftmost field: 0x5E4D3C2B1A00 appears as 0, 1A, 2B, 3C, 4D,
        // 5E.
        f.SetText(ByteText((int) ((address >> (8 * k)) & 0xffu)));
        f.setBounds(40 * k, 0, 35, 22);
        f.setInputRestrictions(2, "0123456789aAbBcCdDeEfF");
        f.removeListener(this);
        f.addListener(this);
        addAndMakeVisible(f);
    }
}

uint64_t MyMACComponent::GetAddress() const
{
    uint64_t address = 0;
    // Widened to 64 bits before the shift, which reaches 40 for the last field.
    for (int k = 0; k < 6; ++k)
        address |= (uint64_t) (fields[(size_t) k].getText().getHexValue32() & 0xff) << (8 * k);
    return address;
}

void MyMACComponent::textEditorTextChanged(juce::TextEditor& field)
{
    const int v = juce::jlimit(0, 255, field.getText().getHexValue32());
    const juce::String text = ByteText(v);
    // Turns "0a" into "A" without sending another text change, so this method is not entered
    // again.
    if (field.getText() != text) field.setText(text, false);
    if (listener != nullptr) listener->OnMACChanged(this, GetAddress());
}
