#pragma once
// A six-byte hardware address as six hexadecimal fields. The address is a
// 64-bit value with the first (leftmost) byte in the lowest byte and bits 48
// to 63 zero. Each field takes at most two hexadecimal digits, is shown in
// upper case without leading zeros, and an emptied field shows 0 at once;
// every edit reports the whole address through OnMACChanged. The fields exist
// once SetAddress was called. Message thread only.
#include "settings/widgets/MyBaseComp.h"
#include "settings/widgets/MyTextEditor.h"
#include <array>
#include <cstdint>

class MyMACComponent : public juce::Component, public MyBaseComp, public juce::TextEditor::Listener
{
public:
    MyMACComponent();
    ~MyMACComponent() override;
    void SetAddress(uint64_t address);
    uint64_t GetAddress() const;
    MyTextEditor& GetField(int k) { return fields[(size_t) k]; }
    void textEditorTextChanged(juce::TextEditor& field) override;

private:
    std::array<MyTextEditor, 6> fields;
};
