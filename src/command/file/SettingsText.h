#pragma once
// Texts the settings record keeps in fixed wide-character fields.
#include <cstddef>
#include <juce_core/juce_core.h>

namespace SettingsText
{
// Cut to the field, always terminated.
template <size_t N>
void CopyText(wchar_t (&field)[N], const juce::String& text)
{
    text.copyToUTF32(reinterpret_cast<juce::juce_wchar*>(field), sizeof(field));
}
}
