#pragma once
// The record every widget of the form family carries beside its framework
// component: preferred size, caption and unit labels, two layout hints for
// the settings pages, and the one listener the widget reports user changes
// to. A widget derives from its framework component first and from this
// record second; code holding a juce::Component finds the record with
// dynamic_cast.
//
// Contract: listener calls happen only for changes the user makes, on the
// message thread, with this record as the source. Programmatic setters of
// every widget never notify, so a form can fill itself from a record without
// feedback. The listener is not owned.
//
// Threads: message thread only.
#include <juce_gui_basics/juce_gui_basics.h>
#include <cstdint>

class MyBaseComp
{
public:
    /// What a form implements to hear its widgets; every operation defaults
    /// to nothing, so a form overrides only what it uses.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void OnButtonClicked(MyBaseComp* source);
        virtual void OnIntChanged(MyBaseComp* source, int value);
        virtual void OnDoubleChanged(MyBaseComp* source, double value);
        virtual void OnTextChanged(MyBaseComp* source, const juce::String& text);
        /// `index` is -1 when the clicked button is not in the row.
        virtual void OnRadioChanged(MyBaseComp* source, int index, bool state, int count);
        virtual void OnMACChanged(MyBaseComp* source, uint64_t value);
    };

    MyBaseComp();

    void SetCaption(const juce::String& text);
    void SetUnit(const juce::String& text);
    /// Replaces the listener; null means none.
    void SetListener(Listener* l) { listener = l; }
    Listener* GetListener() const { return listener; }
    juce::Label* GetUnitLabel() { return &unitLabel; }
    juce::Label* GetCaptionLabel() { return &captionLabel; }
    void SetIndent(int px) { indent = px; }
    int GetIndent() const { return indent; }
    void SetSpaceAbove(int px) { spaceAbove = px; }
    int GetSpaceAbove() const { return spaceAbove; }

    /// Width the widget wants; 0 fills the row. Assigned directly by widgets and forms.
    int preferredWidth = 0;
    int preferredHeight = 22;

protected:
    /// Puts the caption label left of `self`, following it as it moves.
    void AttachCaption(juce::Component& self) { captionLabel.attachToComponent(&self, true); }

    juce::Label captionLabel;
    juce::Label unitLabel;
    int indent = 0;
    int spaceAbove = 0;
    Listener* listener = nullptr;
};
