#pragma once
// An IPv4 address as four decimal fields. The address is a 32-bit value with
// the first (leftmost) octet in the lowest byte. Each field takes at most
// three digits and is held within 0..255 as the user types (an emptied field
// shows 0 at once); every edit reports the whole address through OnIntChanged
// as a signed int (the same 32 bits). The fields exist once SetAddress was
// called. Message thread only.
#include "settings/widgets/MyBaseComp.h"
#include "settings/widgets/MyTextEditor.h"
#include <array>
#include <cstdint>

class MyIPComponent : public juce::Component, public MyBaseComp, public juce::TextEditor::Listener
{
public:
    MyIPComponent();
    ~MyIPComponent() override;
    void SetAddress(uint32_t address);
    uint32_t GetAddress() const;
    MyTextEditor& GetField(int k) { return fields[(size_t) k]; }
    void textEditorTextChanged(juce::TextEditor& field) override;

private:
    std::array<MyTextEditor, 4> fields;
};
