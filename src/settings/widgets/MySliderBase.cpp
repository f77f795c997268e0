/*
 * Holds a number in a juce::Value and shows it as text, with every change passing through
 * SetValue. SetValue snaps and clamps, drops values equal to the last one, then updates the text
 * and notifies as asked. Typed text arrives in labelTextChanged, is read by GetValueFromText and,
 * when refused, is logged and shown in a bubble while the old value stays. Button clicks add or
 * subtract one step. SetRange derives the number of decimals from the interval, so it shapes both
 * the value and its text.
 */
#include "settings/widgets/MySliderBase.h"
#include "core/AppServices.h"
#include "settings/widgets/MyBaseComp.h"
#include "core/SettingsData.h"
#include "core/TextUtil.h"
#include <juce_gui_extra/juce_gui_extra.h>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace
{
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

bool SameValue(double a, double b)
{
    return !std::isnan(a) && !std::isnan(b) && a == b;
}

// The plain reading of a typed number: leading "+" and blanks dropped, the
// leading run of number characters kept, "," read as ".".
bool ReadPlainNumber(const juce::String& typed, double& out)
{
    juce::String t = typed.trimStart();
    while (t.startsWithChar('+')) t = t.substring(1).trimStart();
    // "+ 12,5 mm" becomes "12.5", while "mm 12" leaves nothing and is refused. A lone "-" has no
    // digit and is refused too, as it would otherwise read as 0.
    t = t.initialSectionContainingOnly("0123456789.,-").replaceCharacter(',', '.');
    if (!t.containsAnyOf("0123456789")) return false;
    out = t.getDoubleValue();
    return true;
}
}

MySliderBase::MySliderBase() : defaultValue(kNaN)
{
    evaluateExpressions = SettingsDataInstance.displayDoEval != 0;
    currentValue.addListener(this);
    setWantsKeyboardFocus(false);
    setMouseClickGrabsKeyboardFocus(false);
    setRepaintsOnMouseActivity(true);
}

MySliderBase::~MySliderBase()
{
    currentValue.removeListener(this);
    cancelPendingUpdate();
}

void MySliderBase::AddListener(Listener* l)
{
    listeners.addIfNotAlreadyThere(l);
}

void MySliderBase::RemoveListener(Listener* l)
{
    listeners.removeFirstMatchingValue(l);
}

void MySliderBase::SetRange(double mn, double mx, double iv, double st, double large, double dflt)
{
    // A call that only brings a new default must still store it, or the
    // default menu keeps showing the old one.
    defaultValue = dflt;
    if (mn == minimum && mx == maximum && iv == interval && st == step && large == largeStep) return;
    minimum = mn;
    maximum = mx;
    interval = iv;
    step = st != 0 ? st : iv;
    largeStep = large != 0 ? large : mx - mn;

    // Counts the decimals the interval needs by stripping zeros from its value in units of 1e-7:
    // 0.25 gives 2500000, loses five zeros and leaves 2 decimals. An interval of 10 ends at -1,
    // which FormatValue treats as a whole number; an interval of 0 keeps all 7.
    decimals = 7;
    if (iv != 0)
    {
        // Outside the supported intervals (1e-7 .. 214.7) n may be 0: never loop on it.
        long long n = std::llabs(std::llround(iv * 1e7));
        while (n > 0 && n % 10 == 0)
        {
            n /= 10;
            --decimals;
        }
    }
    SetValue(GetValue(), juce::dontSendNotification);
    // Needed even after SetValue, which returns early for an unchanged value although the number
    // of decimals may be new.
    RefreshText();
}

double MySliderBase::Constrain(double v) const
{
    // Steps are counted from the minimum, and halves round up: with minimum 1 and interval 2, a
    // value of 4 becomes 5. The clamp comes afterwards, so the maximum can lie off the grid: in
    // 0..10 with interval 4, a value of 10 snaps to 12 and returns to 10.
    if (interval > 0) v = minimum + interval * std::floor((v - minimum) / interval + 0.5);
    if (v <= minimum || maximum <= minimum) return minimum;
    if (v >= maximum) return maximum;
    return v;
}

void MySliderBase::SetValue(double v, juce::NotificationType notification)
{
    const double c = Constrain(v);
    // Also ends the echo: writing currentValue leads back here through valueChanged, with a value
    // that lastValue already holds.
    if (SameValue(c, lastValue)) return;
    // Closes an open editor and discards its text, which would otherwise cover the new value.
    if (textBox != nullptr) textBox->hideEditor(true);
    lastValue = c;
    // A void Value reads as 0 and would pass for equal to 0, so it is written in any case.
    if (!SameValue((double) currentValue.getValue(), c) || currentValue.getValue().isVoid())
        currentValue = c;
    RefreshText();
    repaint();
    if (notification == juce::sendNotificationSync)
    {
        // Drops a pending asynchronous notice, so that listeners do not hear of this change twice.
        cancelPendingUpdate();
        NotifyListeners();
    }
    else if (notification == juce::sendNotificationAsync || notification == juce::sendNotification)
        triggerAsyncUpdate();
}

double MySliderBase::GetValue() const
{
    return (double) currentValue.getValue();
}

juce::String MySliderBase::FormatValue(double v) const
{
    if (decimals > 0) return juce::String(v, decimals);
    return juce::String(std::nearbyint(v), 0);
}

void MySliderBase::RefreshText()
{
    if (textBox == nullptr) return;
    const juce::String text = FormatValue(GetValue());
    if (textBox->getText() != text) textBox->setText(text, juce::dontSendNotification);
}

void MySliderBase::NotifyListeners()
{
    // A listener may delete this slider, after which no member may be touched. It may also remove
    // other listeners, hence the index check in the loop.
    juce::Component::BailOutChecker checker(this);
    for (int i = listeners.size(); --i >= 0;)
    {
        if (i >= listeners.size()) continue;
        listeners.getUnchecked(i)->ValueChanged(this);
        if (checker.shouldBailOut()) return;
    }
}

void MySliderBase::handleAsyncUpdate()
{
    NotifyListeners();
}

namespace
{
// The caption a form gave the value, which names it in the log.
juce::String InputName(MySliderBase& slider)
{
    auto* widget = dynamic_cast<MyBaseComp*>(&slider);
    if (widget == nullptr) return {};
    return widget->GetCaptionLabel()->getText().trim().trimCharactersAtEnd(":").trim();
}
}

double MySliderBase::GetValueFromText(const juce::String& text)
{
    double v = 0;
    if (evaluateExpressions)
    {
        // A decimal comma is accepted here too: "1,5*2" reaches the evaluator as "1.5*2".
        const juce::String expr = text.replaceCharacter(',', '.');
        if (TextUtil::EvaluateExpression(expr.toRawUTF8(), v)) return v;
        // A text that does not evaluate must not become a different number
        // behind the user's back ("12 mm" would silently lose its meaning).
        lastInputError = "\"" + text + "\" is not a valid number or expression";
        return kNaN;
    }
    if (ReadPlainNumber(text, v)) return v;
    lastInputError = "\"" + text + "\" is not a number";
    return kNaN;
}

void MySliderBase::labelTextChanged(juce::Label* l)
{
    if (l != textBox.get()) return;
    lastInputError.clear();
    const double v = GetValueFromText(textBox->getText());
    if (std::isnan(v))
    {
        // The bubble is gone in seconds; the log keeps what was refused.
        const juce::String name = InputName(*this);
        AppServices::LogAdd(((name.isEmpty() ? juce::String() : name + ": ") + lastInputError + ". The value was kept.")
                                .toStdString());
        ReportInputError(lastInputError);
    }
    else if (!SameValue(v, GetValue()))
        SetValue(v, juce::sendNotificationSync);
    // Brings the box back to the value actually held: the old one after a refusal, the snapped one
    // after an accepted entry. With a maximum of 10 already set, typing 15 changes nothing in
    // SetValue, and only this line removes the 15.
    RefreshText();
}

void MySliderBase::ReportInputError(const juce::String& why)
{
    if (!isShowing() || textBox == nullptr) return;
    auto* bubble = new juce::BubbleMessageComponent(300);
    bubble->addToDesktop(0);
    juce::AttributedString text;
    text.append(why + ". The value was kept.", juce::Font(14.0f), juce::Colours::black);
    // The last argument makes the bubble delete itself after use, so nothing here keeps or frees
    // it.
    bubble->showAt(textBox.get(), text, 2500, true, true);
}

void MySliderBase::buttonClicked(juce::Button* b)
{
    // The release that ends a drag is also a click: it must not step again.
    if (dragging || menuPress) return;
    if (b == plusButton.get()) SetValue(GetValue() + step, juce::sendNotificationSync);
    else if (b == minusButton.get()) SetValue(GetValue() - step, juce::sendNotificationSync);
}

void MySliderBase::valueChanged(juce::Value&)
{
    // Handles writes made to currentValue directly: they are snapped and clamped like others, but
    // listeners are not notified.
    SetValue((double) currentValue.getValue(), juce::dontSendNotification);
}

juce::String MySliderBase::GetDefaultMenuText() const
{
    if (!std::isfinite(defaultValue)) return {};
    return "Default: " + FormatValue(defaultValue);
}

void MySliderBase::ShowDefaultMenu()
{
    const juce::String text = GetDefaultMenuText();
    if (text.isEmpty()) return;
    juce::PopupMenu menu;
    menu.setLookAndFeel(&getLookAndFeel());
    menu.addItem(1, text, true);
    // Returns at once, and no callback is given: choosing the item only closes the menu and leaves
    // the value as it is.
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this));
}
