#include "dialogs/Form_DlgGCode.h"
#include "interpreter/text/InterpText.h"
#include "interpreter/ports/ProgramDialogSession.h"
#include "core/TextUtil.h"
#include "core/TranslationTable.h"
#include <algorithm>
#include <cmath>
#include <vector>

namespace
{
constexpr int rowHeight = 28;
constexpr int margin = 10;
constexpr int formWidth = 380;

juce::String Tr(const char* text)
{
    return TranslationTableInstance != nullptr ? TranslationTableInstance->Translate(text) : juce::String(text);
}

juce::String ProgramText(const std::string& bytes)
{
    return InterpText::BytesToString(bytes.data(), static_cast<int>(bytes.size()), InterpText::programCodePage);
}

int ShownDecimals(int decimals)
{
    return std::min(std::max(decimals, 0), 12);
}

juce::String NumberText(double v, int decimals)
{
    return juce::String(v, ShownDecimals(decimals));
}
}

Form_DlgGCode::Form_DlgGCode(std::shared_ptr<Interpreter::ProgramDialogSession> s)
    : session(std::move(s))
{
    JUCE_ASSERT_MESSAGE_THREAD
    setName(ProgramText(session->GetTitle()));
    for (const auto& field : session->GetFields())
    {
        auto* label = labels.add(new juce::Label({}, ProgramText(field.label)));
        label->setJustificationType(juce::Justification::centredRight);
        addAndMakeVisible(label);

        auto* editor = editors.add(new juce::TextEditor());
        editor->setText(NumberText(field.value, field.decimals), false);
        editor->setTooltip(NumberText(field.minimum, field.decimals) + " .. " + NumberText(field.maximum, field.decimals));
        editor->setSelectAllWhenFocused(true);
        editor->onReturnKey = [this] { Confirm(); };
        editor->onEscapeKey = [this] { Cancel(); };
        addAndMakeVisible(editor);
    }
    problem.setColour(juce::Label::textColourId, juce::Colours::orangered);
    addAndMakeVisible(problem);
    okButton.setButtonText(Tr("OK"));
    okButton.onClick = [this] { Confirm(); };
    addAndMakeVisible(okButton);
    cancelButton.setButtonText(Tr("Cancel"));
    cancelButton.onClick = [this] { Cancel(); };
    addAndMakeVisible(cancelButton);
    setSize(formWidth, margin + (editors.size() + 2) * (rowHeight + margin / 2) + margin);
}

Form_DlgGCode::~Form_DlgGCode() = default;

bool Form_DlgGCode::Confirm()
{
    const auto& fields = session->GetFields();
    std::vector<double> values;
    for (int i = 0; i < editors.size(); ++i)
    {
        const auto& field = fields[static_cast<size_t>(i)];
        double v = 0.0;
        juce::String why;
        if (!TextUtil::EvaluateExpression(editors[i]->getText().trim().toRawUTF8(), v) || !std::isfinite(v))
            why = Tr("Please enter a number");
        else if (v < field.minimum || v > field.maximum)
            why = Tr("The value must be between %1 and %2")
                      .replace("%1", NumberText(field.minimum, field.decimals))
                      .replace("%2", NumberText(field.maximum, field.decimals));
        if (why.isNotEmpty())
        {
            problem.setText(labels[i]->getText() + ": " + why, juce::dontSendNotification);
            editors[i]->grabKeyboardFocus();
            return false;
        }
        values.push_back(v);
    }
    // A run that stopped waiting takes no values; the window closes either way.
    const bool accepted = session->Accept(values);
    CloseWindow(accepted ? 1 : 0);
    return accepted;
}

void Form_DlgGCode::Cancel()
{
    CloseWindow(0);
}

void Form_DlgGCode::CloseWindow(int result)
{
    if (auto* window = findParentComponentOfClass<juce::DocumentWindow>()) window->exitModalState(result);
}

void Form_DlgGCode::paint(juce::Graphics& g)
{
    g.fillAll(getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId));
}

void Form_DlgGCode::resized()
{
    auto area = getLocalBounds().reduced(margin);
    const int step = rowHeight + margin / 2;
    for (int i = 0; i < editors.size(); ++i)
    {
        auto row = area.removeFromTop(step).withHeight(rowHeight);
        labels[i]->setBounds(row.removeFromLeft(row.getWidth() / 2));
        editors[i]->setBounds(row.withTrimmedLeft(margin / 2));
    }
    problem.setBounds(area.removeFromTop(step).withHeight(rowHeight));
    auto buttons = area.removeFromTop(rowHeight);
    cancelButton.setBounds(buttons.removeFromRight(90));
    buttons.removeFromRight(margin);
    okButton.setBounds(buttons.removeFromRight(90));
}
