#pragma once
// Driving the whole application's windows as a person does: answering
// message boxes with a click, typing into a control, and the G-code editor of
// "Program/Edit ..." (finding controls is the fixture's own).
#include "AppWindowTest.h"
#include "dialogs/Form_Editor.h"
#include "gui/MainForm.h"
#include <juce_gui_extra/juce_gui_extra.h>

class WindowDriving : public AppWindowTest
{
protected:
    /// The message box on screen, waited for.
    static juce::AlertWindow* WaitForAlert()
    {
        juce::AlertWindow* alert = nullptr;
        PumpUntil([&alert] { return (alert = OpenAlert()) != nullptr; }, 5000);
        return alert;
    }
    /// A button of the message box on screen, clicked.
    static void Answer(const juce::String& button)
    {
        juce::AlertWindow* alert = WaitForAlert();
        ASSERT_NE(alert, nullptr) << "no message box";
        juce::Button* b = ButtonOf(*alert, button);
        ASSERT_NE(b, nullptr) << "no button " << button;
        ClickCentre(*b);
        ASSERT_TRUE(PumpUntil([] { return OpenAlert() == nullptr; }, 3000)) << "the box stayed";
    }
    /// A click into `c` after its window has come to the front and the
    /// display has given it the keys, as a person waits for a window.
    static void ClickToType(juce::Component& c)
    {
        juce::Component* window = c.getTopLevelComponent();
        window->toFront(true);
        PumpUntil([window] { return window->getPeer() != nullptr && window->getPeer()->isFocused(); }, 3000);
        ClickCentre(c);
        PumpUntil([&c] { return c.hasKeyboardFocus(true); }, 1000);
    }
    /// Keys typed into `control` through its window. A display without a
    /// window manager does not always hand the keys to a window that was
    /// clicked: the keys then go to the control the click was for, as the
    /// window would pass them.
    static void Type(juce::Component& control, const juce::String& text)
    {
        for (const juce::juce_wchar c : text)
        {
            const juce::KeyPress key = c == '\n' ? juce::KeyPress(juce::KeyPress::returnKey)
                                                 : juce::KeyPress((int) c, {}, c);
            if (control.hasKeyboardFocus(true)) control.getPeer()->handleKeyPress(key);
            else control.keyPressed(key);
            Pump(5);
        }
        Pump(50);
    }
    /// The editor window of "Program/Edit ..." on the loaded program.
    static juce::DocumentWindow* OpenEditor()
    {
        Cmd().ExecuteCommand(186);
        juce::DocumentWindow* w = MainFormInstance->GetEditorWindow();
        EXPECT_NE(w, nullptr);
        return w;
    }
    static Form_Editor* EditorForm(juce::DocumentWindow& window)
    {
        return dynamic_cast<Form_Editor*>(window.getContentComponent());
    }
    /// The editor opened on the loaded program: its window, and its form
    /// (null when the window did not open).
    static Form_Editor* OpenEditorForm(juce::DocumentWindow*& window)
    {
        window = OpenEditor();
        return window != nullptr ? EditorForm(*window) : nullptr;
    }
    /// `text` typed at the end of the editor's text.
    static void TypeAtEnd(Form_Editor& form, const juce::String& text)
    {
        auto* code = FindIn<juce::CodeEditorComponent>(form);
        ASSERT_NE(code, nullptr);
        ClickToType(*code);
        code->moveCaretToEnd(false);
        Type(*code, text);
    }
};
