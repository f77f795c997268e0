// MySliderBase: mouse handling, children and layout.
#include "settings/widgets/MySliderBase.h"
#include <cmath>

namespace
{
// A single timestamp shared by all sliders, so a wheel event delivered twice is recognised by its
// time whichever slider sees it.
juce::Time& LastWheelTime()
{
    static juce::Time t;
    return t;
}
}

void MySliderBase::mouseDown(const juce::MouseEvent& e)
{
    // The flags are cleared before any early return, so a press that is refused or opens the menu
    // leaves pressArmed false and the drag that follows changes nothing.
    dragging = false;
    pressArmed = false;
    menuPress = false;
    // The buttons send their mouse events here too, in their own coordinates, so positions are
    // converted to the slider's.
    dragStart = lastDragPos = e.getEventRelativeTo(this).position;
    if (!isEnabled()) return;
    if (e.mods.isPopupMenu() && defaultMenuEnabled)
    {
        menuPress = true;
        ShowDefaultMenu();
        return;
    }
    // With an empty range the press stays unarmed, as there is no value to drag to.
    if (maximum > minimum)
    {
        pressArmed = true;
        // Passing true discards a half-typed entry, so the drag starts from the last committed
        // value.
        if (textBox != nullptr) textBox->hideEditor(true);
        valueOnPress = valueWhileDragging = GetValue();
    }
}

void MySliderBase::mouseDrag(const juce::MouseEvent& e)
{
    if (!isEnabled() || !pressArmed || !(maximum > minimum) || textBox == nullptr
        || !textBox->isEditableOnSingleClick())
        return;
    const juce::Point<float> pos = e.getEventRelativeTo(this).position;
    if (!dragging)
    {
        // Screen y grows downwards, so an upward movement gives a positive distance and raises the
        // value.
        const float distance = dragStart.y - pos.y;
        if (std::abs(distance) <= 4.0f || !e.mouseWasDraggedSinceMouseDown()) return;
        dragging = true;
        // The origin moves to the point where the 4-pixel threshold was passed; otherwise the
        // value would jump by the distance already travelled.
        dragStart = pos;
        // Unbounded movement lets the drag go on when the pointer would otherwise stop at the
        // screen edge.
        e.source.enableUnboundedMouseMovement(true, true);
    }
    lastDragPos = pos;
    const double distance = dragStart.y - pos.y;
    // At distance 0, as in the event that starts the drag, both buttons show as pressed.
    if (plusButton != nullptr) plusButton->setState(distance >= 0 ? juce::Button::buttonDown : juce::Button::buttonNormal);
    if (minusButton != nullptr) minusButton->setState(distance <= 0 ? juce::Button::buttonDown : juce::Button::buttonNormal);
    // Computed from the value at the press, not the previous one, so moving back restores it. With
    // a press value of 10, dragExtent 100 and largeStep 5, 20 pixels up give 10 + 20 / 100 * 5 =
    // 11.
    valueWhileDragging = juce::jlimit(minimum, maximum, valueOnPress + distance / dragExtent * largeStep);
    SetValue(valueWhileDragging, juce::sendNotificationSync);
}

void MySliderBase::mouseUp(const juce::MouseEvent&)
{
    if (dragging && isEnabled() && pressArmed && maximum > minimum)
    {
        if (plusButton != nullptr) plusButton->setState(juce::Button::buttonNormal);
        if (minusButton != nullptr) minusButton->setState(juce::Button::buttonNormal);
    }
    // Cleared on the next press: the click that the framework reports for
    // this release comes first and must see that a drag took place.
    pressArmed = false;
}

void MySliderBase::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& w)
{
    if (!isEnabled())
    {
        juce::Component::mouseWheelMove(e, w);
        return;
    }
    // A wheel event over a button arrives twice, once through the mouse listener and once passed
    // up to the parent; without this test the value would step twice.
    if (e.eventTime == LastWheelTime()) return;
    LastWheelTime() = e.eventTime;
    if (!(maximum > minimum) || e.mods.isAnyMouseButtonDown()) return;
    // The axis with the larger movement decides, and the horizontal one counts with its sign
    // turned.
    float amount = std::abs(w.deltaX) > std::abs(w.deltaY) ? -w.deltaX : w.deltaY;
    if (w.isReversed) amount = -amount;
    // Zero must leave here, because the sign test below would treat it as a step down.
    if (amount == 0.0f) return;
    // Only the direction of the wheel counts, not its amount. With step 1, Shift gives 10 and Ctrl
    // 0.1; Shift wins over Ctrl, and Ctrl over Alt.
    double inc = step;
    if (e.mods.isShiftDown()) inc = step * 10;
    else if (e.mods.isCtrlDown()) inc = step / 10;
    else if (e.mods.isAltDown()) inc = interval;
    // What was typed counts: the wheel steps from the committed entry.
    if (textBox != nullptr && textBox->isBeingEdited()) textBox->hideEditor(false);
    SetValue(GetValue() + (amount > 0 ? inc : -inc), juce::sendNotificationSync);
}

void MySliderBase::lookAndFeelChanged()
{
    RebuildChildren();
}

void MySliderBase::enablementChanged()
{
    if (textBox != nullptr) textBox->setEditable(isEnabled(), false, false);
    repaint();
}

// Colours are copied into the box when it is built, so a new look and feel needs new children.
// Assigning each unique_ptr destroys the old child, which also takes it out of this component.
void MySliderBase::RebuildChildren()
{
    // Must be read before the old box is replaced; the first build has no box and formats the
    // value instead.
    const juce::String shown = textBox != nullptr ? textBox->getText() : FormatValue(GetValue());
    auto& lf = getLookAndFeel();
    textBox = std::make_unique<MySliderBaseLabelComp>();
    textBox->setJustificationType(juce::Justification::centred);
    textBox->setKeyboardType(juce::TextInputTarget::decimalKeyboard);
    textBox->setColour(juce::Label::textColourId, lf.findColour(juce::TextEditor::textColourId));
    textBox->setColour(juce::Label::backgroundColourId, lf.findColour(juce::TextEditor::backgroundColourId));
    textBox->setColour(juce::Label::outlineColourId, lf.findColour(juce::TextEditor::outlineColourId));
    textBox->setColour(juce::TextEditor::textColourId, lf.findColour(juce::TextEditor::textColourId));
    textBox->setColour(juce::TextEditor::backgroundColourId, lf.findColour(juce::TextEditor::backgroundColourId));
    textBox->setColour(juce::TextEditor::outlineColourId, lf.findColour(juce::TextEditor::outlineColourId));
    addAndMakeVisible(*textBox);
    textBox->setWantsKeyboardFocus(false);
    textBox->setText(shown, juce::dontSendNotification);
    textBox->setTooltip(getTooltip());
    textBox->setEditable(isEnabled(), false, false);
    // Added after the text is set, so filling the new box reports nothing.
    textBox->addListener(this);

    plusButton = std::make_unique<juce::TextButton>("+");
    minusButton = std::make_unique<juce::TextButton>("-");
    for (auto* b : { plusButton.get(), minusButton.get() })
    {
        addAndMakeVisible(*b);
        b->addListener(this);
        b->setWantsKeyboardFocus(false);
        // Lets presses, drags and wheel turns over a button reach the slider's own handlers.
        b->addMouseListener(this, false);
        b->setTooltip(getTooltip());
    }
    // The new children have no bounds yet, and the slider's own size has not changed to trigger a
    // layout.
    resized();
    repaint();
}

void MySliderBase::resized()
{
    // A resize can come before the children exist; the buttons are created together with the box,
    // so one test covers them.
    if (textBox == nullptr) return;
    const int w = getWidth(), h = getHeight();
    juce::Rectangle<int> buttons;
    if (w > 39)
    {
        textBox->setBounds(0, 0, w - 40, h);
        buttons = { w - 40, 0, 40, h };
    }
    else
    {
        // At 39 pixels or less the box shrinks to no width and the buttons take everything.
        textBox->setBounds(0, 0, 0, h);
        buttons = { 0, 0, w, h };
    }
    buttons = buttons.reduced(2, 0);
    // The 40-pixel strip loses 2 on either side: 36 by 24 is split into two halves of 18 side by
    // side, while at height 40 the buttons stack with plus on top.
    buttonsSideBySide = buttons.getWidth() > buttons.getHeight();
    if (buttonsSideBySide)
    {
        minusButton->setBounds(buttons.removeFromLeft(buttons.getWidth() / 2));
        plusButton->setBounds(buttons);
        minusButton->setConnectedEdges(juce::Button::ConnectedOnRight);
        plusButton->setConnectedEdges(juce::Button::ConnectedOnLeft);
    }
    else
    {
        minusButton->setBounds(buttons.removeFromBottom(buttons.getHeight() / 2));
        plusButton->setBounds(buttons);
        minusButton->setConnectedEdges(juce::Button::ConnectedOnTop);
        plusButton->setConnectedEdges(juce::Button::ConnectedOnBottom);
    }
}
