#include "gui/panels/Comp_Panel_Editor.h"
#include "command/dispatch/Command.h"
#include "command/dispatch/CommandInstances.h"
#include "core/Axis.h"
#include "core/SettingsData.h"
#include "core/TextUtil.h"
#include "core/ThemeColourTable.h"
#include <cmath>


namespace
{
juce::Font ValueFont()
{
    return juce::Font(juce::Font::getDefaultMonospacedFontName(), 36.0f, juce::Font::bold).withHorizontalScale(1.05f);
}

bool Evaluates() { return SettingsDataInstance.displayDoEval != 0; }

// A red that reads on the box's background: dark on the light sets, light on
// the dark ones.
juce::Colour RefusalColour()
{
    return ThemeColourTable::Brightness(ThemeColourTable::Current(16)) > 128.0 ? juce::Colour(0xFFC00000u)
                                                                                : juce::Colour(0xFFFF8080u);
}

// Removes the one `sign` that is not at the front: the first such from the
// start, else the last from the end. Answers where it was, or -1.
int DropInnerSign(juce::String& t, juce::juce_wchar sign)
{
    for (int i = 1; i < t.length(); ++i)
        if (t[i] == sign)
        {
            t = t.substring(0, i) + t.substring(i + 1);
            return i;
        }
    return -1;
}
}

Comp_Panel_Editor::Comp_Panel_Editor(int axisIndex, int command, const juce::String& initialText)
    : axis(axisIndex), commandId(command)
{
    setName("edit");
    caption.setFont(juce::Font(18.0f, juce::Font::bold));
    captionText = CaptionFor(axis, commandId);
    caption.SetText(captionText);
    caption.setColour(juce::Label::textColourId, ThemeColourTable::Current(4));
    addAndMakeVisible(caption);
    editor.setFont(ValueFont());
    const juce::Colour text = ThemeColourTable::Current(4), clear = juce::Colours::white.withAlpha(0.0f);
    editor.setColour(juce::TextEditor::textColourId, text);
    editor.setColour(juce::TextEditor::highlightedTextColourId, text);
    editor.setColour(juce::TextEditor::highlightColourId, ThemeColourTable::Current(16));
    editor.setColour(juce::TextEditor::backgroundColourId, clear);
    editor.setColour(juce::TextEditor::outlineColourId, clear);
    editor.setColour(juce::TextEditor::focusedOutlineColourId, clear);
    editor.setColour(juce::TextEditor::shadowColourId, juce::Colour(0xFFFF0000u));
    editor.setIndents(0, 0);
    editor.addListener(this);
    editor.addKeyListener(this);
    addAndMakeVisible(editor);
    setSize(220, 76);
    initialBounds = editor.getBounds();
    // A refused character falls back to this editor's own last text, never to
    // what another editor accepted.
    lastAccepted = initialText;
    editor.setText(initialText, true);
}

Comp_Panel_Editor::~Comp_Panel_Editor()
{
    editor.removeKeyListener(this);
    editor.removeListener(this);
}

juce::String Comp_Panel_Editor::CaptionFor(int axisIndex, int command)
{
    // The letter of the axis itself: the display order only decides where
    // an axis is shown, not what it is called.
    juce::String s;
    if (axisIndex >= 0 && axisIndex < 9) s = juce::String::charToString((juce::juce_wchar) Axis::IndexToLetter(axisIndex));
    const CommandItem* item = CommandInstance != nullptr ? CommandInstance->GetItem(command) : nullptr;
    if (item != nullptr)
    {
        if (s.isNotEmpty()) s << " - ";
        s << item->displayText;
    }
    return s;
}

bool Comp_Panel_Editor::ReadNumber(const juce::String& raw, bool evaluate, double& value)
{
    const juce::String text = raw.trim().replaceCharacter(',', '.');
    double v = 0.0;
    if (evaluate)
    {
        if (text.isEmpty() || !TextUtil::EvaluateExpression(text.toRawUTF8(), v)) return false;
    }
    else
    {
        // A sign, then digits with at most one point, at least one digit.
        int i = text.startsWithChar('+') || text.startsWithChar('-') ? 1 : 0, digits = 0, points = 0;
        for (; i < text.length(); ++i)
        {
            if (juce::CharacterFunctions::isDigit(text[i])) ++digits;
            else if (text[i] == '.' && ++points == 1) {}
            else return false;
        }
        if (digits == 0) return false;
        v = text.getDoubleValue();
    }
    if (!std::isfinite(v)) return false;
    value = v;
    return true;
}

void Comp_Panel_Editor::ShowRefusal(const juce::String& why)
{
    refusing = true;
    caption.SetText(why);
    caption.setColour(juce::Label::textColourId, RefusalColour());
}

void Comp_Panel_Editor::textEditorTextChanged(juce::TextEditor&)
{
    if (refusing)
    {
        refusing = false;
        caption.SetText(captionText);
        caption.setColour(juce::Label::textColourId, ThemeColourTable::Current(4));
    }
    if (firstChange)
    {
        firstChange = false;
        editor.moveCaretToEnd();
    }
    const bool evaluate = Evaluates();
    juce::String t = editor.getText();
    const int caret = editor.getCaretPosition();
    if (!t.containsOnly(evaluate ? "+-*/()0123456789.," : "+-0123456789.,"))
    {
        editor.setText(lastAccepted, false);
        editor.setCaretPosition(juce::jmax(0, caret - 1));
        return;
    }
    t = t.replaceCharacter(',', '.');
    int newCaret = caret;
    if (!evaluate)
    {
        for (juce::juce_wchar sign : { (juce::juce_wchar) '-', (juce::juce_wchar) '+' })
        {
            const int at = DropInnerSign(t, sign);
            if (at >= 0) newCaret = at;
        }
        const int first = t.indexOfChar('.'), second = first >= 0 ? t.indexOfChar(first + 1, '.') : -1;
        if (second >= 0)
        {
            // The point typed just now stays; the one that was there goes.
            const int typed = caret - 1;
            const int old = typed == first ? second : first;
            t = t.substring(0, old) + t.substring(old + 1);
            newCaret = old < caret ? caret - 1 : caret;
        }
    }
    lastAccepted = t;
    if (t != editor.getText())
    {
        editor.setText(t, false);
        editor.setCaretPosition(newCaret);
    }
    FitWidth();
}

void Comp_Panel_Editor::FitWidth()
{
    const int w = juce::jmin(initialBounds.getWidth(), (int) editor.getFont().getStringWidthFloat(editor.getText()) + 11);
    editor.setBounds(initialBounds.getRight() - w, initialBounds.getY(), w, initialBounds.getHeight());
}

bool Comp_Panel_Editor::keyPressed(const juce::KeyPress& key, juce::Component*)
{
    if (key.getKeyCode() != juce::KeyPress::returnKey || key.getModifiers().isAnyModifierKeyDown()) return false;
    sendChangeMessage();
    return true;
}

void Comp_Panel_Editor::Close()
{
    // Not dismiss(), which only posts: the box must stop being modal now, so
    // that the command the value is for no longer sees a dialog open. The
    // box (and this editor with it) is deleted later by its modal callback.
    if (auto* box = dynamic_cast<juce::CallOutBox*>(getParentComponent()))
    {
        box->exitModalState(0);
        box->setVisible(false);
    }
}

void Comp_Panel_Editor::resized()
{
    const juce::Rectangle<int> inner = getLocalBounds().reduced(3);
    caption.setBounds(inner.getX(), inner.getY(), inner.getWidth(), 22);
    if (initialBounds.isEmpty()) editor.setBounds(inner.getX(), inner.getY() + 30, inner.getWidth(), inner.getHeight() - 30);
}
