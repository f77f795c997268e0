/*
 * Shows a caption above a word-wrapped text and works out how high the row must be for it. SetText
 * stores the words first and then, when the measured width has changed, makes the ancestors lay
 * out, so that GetPreferredHeight counts lines from the new words.
 */
#include "gui/panels/Comp_BaseText.h"

Comp_BaseText::Comp_BaseText() : textColour(InitialThemedColour())
{
    valueFont.setHeight(24.0f);
    captionLabel.setFont(captionFont);
    captionLabel.setJustificationType(juce::Justification::topLeft);
    captionLabel.setText("Name:", juce::dontSendNotification);
    textLabel.setFont(valueFont);
    textLabel.setJustificationType(juce::Justification::centredRight);
    textLabel.setMinimumHorizontalScale(0.88f);
    for (juce::Label* l : { &captionLabel, &textLabel })
    {
        l->setEditable(false);
        l->addMouseListener(this, false);
        addAndMakeVisible(*l);
    }
    SetTextColour(textColour.colour);
}

Comp_BaseText::~Comp_BaseText()
{
    for (juce::Label* l : { &captionLabel, &textLabel }) l->removeMouseListener(this);
}

void Comp_BaseText::SetText(const juce::String& t)
{
    if (t == text) return;
    text = t;
    tokens = juce::StringArray::fromTokens(t, " ", "");
    tokens.removeEmptyStrings();
    const float width = valueFont.getStringWidthFloat(t);
    if (!textLabel.isBeingEdited()) textLabel.setText(t, juce::dontSendNotification);
    if (width == textWidth) return;
    textWidth = width;
    // The row's height depends on the text: every container re-lays out.
    for (juce::Component* p = getParentComponent(); p != nullptr; p = p->getParentComponent()) p->resized();
}

void Comp_BaseText::SetTextColour(juce::Colour c)
{
    textColour.Set(c);
    ColourLabel(textLabel, c);
    ColourLabel(captionLabel, c);
}

void Comp_BaseText::UpdateState()
{
    if (textColour.TakeThemeChange()) SetTextColour(textColour.colour);
}

int Comp_BaseText::GetPreferredHeight()
{
    // Words are measured at the narrowest scale the label may squeeze them to; a scale of 0 would
    // give them no width, so 1 stands in.
    const float scale = textLabel.getMinimumHorizontalScale() > 0.0f ? textLabel.getMinimumHorizontalScale() : 1.0f;
    const float w = (float) getWidth();
    int lines = 2;
    if (w >= 1.0f && !tokens.isEmpty())
    {
        float p = 10.0f;
        int n = 1;
        for (const juce::String& token : tokens)
        {
            const float t = valueFont.getStringWidthFloat(token + " ");
            p += t * scale;
            if (p > w)
            {
                p = t * scale + 10.0f;
                ++n;
            }
        }
        lines = n + 1;
    }
    return (int) ((valueFont.getHeight() + 2.0f) * (float) lines);
}

void Comp_BaseText::paint(juce::Graphics& g)
{
    PaintRowRule(g, getWidth(), getHeight());
}

void Comp_BaseText::resized()
{
    const int w = getWidth(), h = getHeight();
    captionLabel.setBounds(0, 2, w, h);
    // The text starts 16 px down; a row lower than that gives it height 0, not a negative one.
    const int c = juce::jmin(h, 16);
    textLabel.setBounds(0, c, w, h - c);
}
