/*
 * Keeps the chosen colour as the background colour of a read-only text field, where SetColour
 * writes it and GetColour reads it back. A click on the star builds a JUCE colour selector, starts
 * it at the current colour and hands it to a call-out box, which then owns it. The selector's
 * change messages return through changeListenerCallback, which updates the swatch before it tells
 * the form. The selector can outlive the picker, so the picker holds only a weak pointer to it and
 * unregisters in its destructor.
 */
#include "settings/widgets/MyColorPicker.h"
#include <juce_gui_extra/juce_gui_extra.h>

namespace
{
std::unique_ptr<juce::Drawable> Star(juce::Colour fill)
{
    juce::Path p;
    p.addStar({ 0.0f, 0.0f }, 5, 20.0f, 50.0f, 0.2f);
    auto d = std::make_unique<juce::DrawablePath>();
    d->setPath(p);
    d->setFill(fill);
    d->setStrokeFill(juce::Colours::black);
    d->setStrokeThickness(5.0f);
    return d;
}
}

MyColorPicker::MyColorPicker() : chooser(juce::String(), juce::DrawableButton::ImageOnButtonBackground)
{
    AttachCaption(*this);
    swatch.setReadOnly(true);
    swatch.setMultiLine(false);
    swatch.setScrollbarsShown(false);
    swatch.setCaretVisible(false);
    swatch.setBounds(0, 0, 150, 22);
    addAndMakeVisible(swatch);
    auto normal = Star(juce::Colour(0xffd3d3d3));
    auto over = Star(juce::Colour(0xff555555));
    // The button keeps its own copies of the images, so both stars may die with this constructor.
    chooser.setImages(normal.get(), over.get());
    chooser.setBounds(160, 0, 30, 22);
    chooser.addListener(this);
    addAndMakeVisible(chooser);
}

MyColorPicker::~MyColorPicker()
{
    chooser.removeListener(this);
    if (auto* selector = dynamic_cast<juce::ColourSelector*>(openSelector.getComponent()))
        selector->removeChangeListener(this);
}

void MyColorPicker::SetColour(uint32_t argb)
{
    swatch.setColour(juce::TextEditor::backgroundColourId, juce::Colour(argb));
    swatch.repaint();
}

uint32_t MyColorPicker::GetColour() const
{
    return swatch.findColour(juce::TextEditor::backgroundColourId).getARGB();
}

void MyColorPicker::resized()
{
    auto r = getLocalBounds();
    // The last 35 pixels hold a 5 pixel gap and a 30 pixel star: a width of 190 leaves 155 for the
    // swatch. At 20 the swatch is empty and the star gets 15.
    swatch.setBounds(r.removeFromLeft(juce::jmax(0, r.getWidth() - 35)));
    if (r.getWidth() > 4) r.removeFromLeft(5);
    chooser.setBounds(r);
}

void MyColorPicker::buttonClicked(juce::Button*)
{
    OpenSelector();
}

void MyColorPicker::OpenSelector()
{
    using CS = juce::ColourSelector;
    auto selector = std::make_unique<CS>(CS::showAlphaChannel | CS::showColourAtTop | CS::showSliders
                                             | CS::showColourspace,
                                         4, 7);
    selector->setName(juce::String());
    selector->addChangeListener(this);
    selector->setCurrentColour(juce::Colour(GetColour()), juce::sendNotification);
    selector->setColour(CS::backgroundColourId, juce::Colours::transparentBlack);
    selector->setSize(250, 300);
    // Must be taken before the move below, which empties the local pointer.
    openSelector = selector.get();
    juce::CallOutBox::launchAsynchronously(std::move(selector), chooser.getScreenBounds(), nullptr);
}

void MyColorPicker::changeListenerCallback(juce::ChangeBroadcaster* source)
{
    auto* selector = dynamic_cast<juce::ColourSelector*>(source);
    if (selector == nullptr) return;
    const uint32_t argb = selector->getCurrentColour().getARGB();
    SetColour(argb);
    if (listener != nullptr) listener->OnIntChanged(this, (int) argb);
}
