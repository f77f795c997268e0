/*
 * Turns the session's list of fields into captioned sliders and hands their values back when OK is
 * pressed. The constructor lays the sliders out in field order, and Accept walks them in that same
 * order, so slider i and field i must stay paired. Confirm, Cancel and Escape go through the same
 * button handler as a mouse click, so there is one path for closing the form.
 */
#include "dialogs/Form_DlgGCode.h"
#include "interpreter/ports/ProgramDialogSession.h"
#include "interpreter/text/InterpText.h"
#include "settings/widgets/MySeparatorH.h"
#include "settings/widgets/MySeparatorV.h"
#include "settings/widgets/MySlider.h"
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace
{
constexpr int rowStep = 22 + 11;
constexpr int firstRow = 39;

juce::String ProgramText(const std::string& bytes)
{
    // Text beyond 512 bytes is cut, which bounds the length of a title or label taken from a
    // program.
    const int length = static_cast<int>(std::min<size_t>(bytes.size(), 512));
    return InterpText::BytesToString(bytes.data(), length, InterpText::programCodePage);
}

int DialogWidth(size_t fields)
{
    return fields > 10 ? 620 : 310;
}

// Fields in the left column: half, the odd one on the left.
int LeftCount(int n)
{
    // With 11 fields, 5.5 + 0.1 rounds to 6, leaving 5 on the right; with 12, 6.1 rounds to 6 and
    // the columns are equal.
    return n > 10 ? static_cast<int>(std::lround(n * 0.5 + 0.1)) : n;
}
}

// The base is built before the members, so its arguments can still read s; the body must use
// session because s has been moved from by then.
Form_DlgGCode::Form_DlgGCode(std::shared_ptr<Interpreter::ProgramDialogSession> s)
    : DialogFrame(ProgramText(s->GetTitle()), ProgramText(s->GetTitle()), DialogWidth(s->GetFields().size()), 150),
      session(std::move(s))
{
    const auto& fields = session->GetFields();
    const int n = static_cast<int>(fields.size());
    const int width = getWidth();
    heading.setBounds(0, 0, width, 22);
    topRule->setBounds(0, 33, width - 30, 6);
    const int left = LeftCount(n);
    int bottom = firstRow;
    for (int i = 0; i < n; ++i)
    {
        const auto& f = fields[static_cast<size_t>(i)];
        const int decimals = std::clamp(f.decimals, 0, 12);
        // Three decimals give an interval of 0.001; the clamp keeps odd declarations between 1 and
        // 1e-12.
        const double interval = 1.0 / std::pow(10.0, decimals);
        auto* slider = Own(new MySlider());
        slider->SetRange(f.minimum, f.maximum, interval, interval, f.maximum,
                         std::numeric_limits<double>::quiet_NaN());
        slider->SetCaption(ProgramText(f.label) + ":");
        slider->SetValue(f.value);
        // Of 11 fields, index 6 is the first on the right: row 0, at x 460.
        const int row = i < left ? i : i - left;
        const int top = firstRow + row * rowStep;
        slider->setBounds(i < left ? 150 : 460, top, 150, 22);
        slider->SetListener(this);
        addAndMakeVisible(slider);
        sliders.add(slider);
        bottom = std::max(bottom, top + rowStep);
    }
    if (n > left)
    {
        auto* divider = Own(new MySeparatorV());
        divider->setBounds(310, firstRow, 6, bottom - 6 - firstRow);
        addAndMakeVisible(divider);
    }
    y = bottom;
    AddSeparator(width - 30, 0);
    AddButtonRow(width - 180, width - 100, false, 0);
    setWantsKeyboardFocus(true);
}

Form_DlgGCode::~Form_DlgGCode() = default;

int Form_DlgGCode::GetColumnX(int index) const
{
    return sliders[index]->getX();
}

juce::String Form_DlgGCode::Accept()
{
    std::vector<double> values;
    const auto& fields = session->GetFields();
    for (int i = 0; i < sliders.size(); ++i)
    {
        // A converted field still showing its preset (rounded, not clamped)
        // hands back the preset itself, so the session keeps the stored
        // length exactly instead of its rounded inch display.
        const auto& f = fields[static_cast<size_t>(i)];
        const double v = sliders[i]->GetValue();
        const bool untouched = f.toStored != 1.0 && f.value >= f.minimum && f.value <= f.maximum
                               && v == sliders[i]->Constrain(f.value);
        values.push_back(untouched ? f.value : v);
    }
    // A run that stopped waiting takes no values; the window closes either way.
    session->Accept(values);
    return {};
}

bool Form_DlgGCode::Confirm()
{
    // Closing may delete this form; the session outlives it.
    const auto kept = session;
    buttonClicked(&GetAcceptButton());
    // Acceptance is asked of the session, since pressing OK closes the window even when the values
    // were refused.
    return kept->IsAccepted();
}

void Form_DlgGCode::Cancel()
{
    buttonClicked(&GetCancelButton());
}

bool Form_DlgGCode::keyPressed(const juce::KeyPress& key)
{
    if (key == juce::KeyPress::escapeKey)
    {
        Cancel();
        return true;
    }
    // Other keys are reported as unhandled, so JUCE can offer them to the parent components.
    return false;
}
