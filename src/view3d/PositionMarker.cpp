/*
 * Shows a position as a tool standing on its tip: a small red cone, a body above it, a label on
 * top and an optional star at the point itself. SetTool and SetLabel rebuild the body before the
 * label, because the label's size starts from the radius RebuildBody returns. A toolNumber of -1
 * marks a free text, which keeps the two setters from mistaking each other's state for their own.
 * Draw only places and draws the finished parts.
 */
#include "view3d/PositionMarker.h"
#include "core/SettingsData.h"
#include "core/Units.h"
#include "view3d/StrokeFont.h"
#include <algorithm>

using namespace juce::gl;


float PositionMarker::HandleSize()
{
    return (float) std::clamp(SettingsDataInstance.displayHandleSize, 1.0, 20.0);
}

PositionMarker::PositionMarker(const GL_Extensions* e, juce::Colour colour, const juce::String& text,
                               const float orient[3], bool star_)
    : labelText(text), bodyColour(colour), orientation{orient[0], orient[1], orient[2]}, showStar(star_)
{
    const float zero[3] = {0.0f, 0.0f, 0.0f};
    tip.SetFrustum(e, 18, zero, true, true, 2.0f, 0.0f, 0.5f, true, 2, juce::Colour(0xffff0000));
    // Black on a bright body, white on a dark one, so the text stays readable.
    labelColour = colour.getPerceivedBrightness() > 0.5f ? juce::Colours::black : juce::Colours::white;
    toolNumber = -1;
    labelSize = RebuildBody(e);
    BuildLabel(e);
    BuildTextLabel(star, e, "*", zero, juce::Colour(SettingsDataInstance.color3DToolpathCompleted), 0, 1.5f);
}

PositionMarker::~PositionMarker()
{
    tip.Clear();
    body.Clear();
    label.Clear();
    star.Clear();
}

float PositionMarker::RebuildBody(const GL_Extensions* e)
{
    const float h = HandleSize();
    const float origin[3] = {0.0f, 0.0f, 2.0f};
    // Written as a negation so that a NaN diameter also gets the default cone. With h = 2 that
    // cone is 20 high and 6 in radius at the top; a diameter of 10 gives a cylinder of radius 5.
    if (!(diameter >= 0.01f))
    {
        body.SetFrustum(e, 18, origin, true, true, 10.0f * h, 0.5f, 3.0f * h, true, 2, bodyColour);
        return 3.0f * h;
    }
    body.SetFrustum(e, 18, origin, true, true, 10.0f * h, diameter / 2.0f, diameter / 2.0f, true, 2, bodyColour);
    return diameter / 2.0f;
}

void PositionMarker::BuildLabel(const GL_Extensions* e)
{
    const float h = HandleSize();
    // Tip height 2 plus body height, and 0.03 more to keep the text off the top face: 12.03 for h
    // = 1.
    const float anchor[3] = {0.0f, 0.0f, 10.0f * h + 2.0f + 0.03f};
    BuildTextLabel(label, e, labelText, anchor, labelColour, 0, labelSize);
}

void PositionMarker::SetLabel(const GL_Extensions* e, const juce::String& text, float d)
{
    if (d == diameter && text == labelText && toolNumber == -1)
        return;
    diameter = d;
    labelSize = RebuildBody(e);
    toolNumber = -1;
    labelText = text;
    if (text.length() > 0)
        labelSize /= (float) text.length();
    labelSize = std::min(labelSize, 3.0f * HandleSize());
    BuildLabel(e);
}

void PositionMarker::SetTool(const GL_Extensions* e, int t, float d)
{
    if (d == diameter && t == toolNumber)
        return;
    diameter = d;
    labelSize = RebuildBody(e);
    toolNumber = t;
    labelText = juce::String(t);
    // Up to two digits keep the full radius; tool 123 with diameter 10 gets 5 / 2 = 2.5.
    if (labelText.length() > 2)
        labelSize /= (float) (labelText.length() - 1);
    labelSize = std::min(labelSize, 3.0f * HandleSize());
    BuildLabel(e);
}

void PositionMarker::Draw() const
{
    // GL applies the last call first: the marker turns about Z, then Y, then X, and is moved last.
    glPushMatrix();
    glTranslatef(position[0], position[1], position[2]);
    glRotatef(Units::RadToDegF(orientation[0]), 1.0f, 0.0f, 0.0f);
    glRotatef(Units::RadToDegF(orientation[1]), 0.0f, 1.0f, 0.0f);
    glRotatef(Units::RadToDegF(orientation[2]), 0.0f, 0.0f, 1.0f);
    glEnable(GL_DEPTH_TEST);
    tip.Draw();
    body.Draw();
    // The label and star show through anything in front. The depth test stays off on return.
    glDisable(GL_DEPTH_TEST);
    label.DrawLabel();
    if (showStar)
        star.DrawLabel();
    glPopMatrix();
}
