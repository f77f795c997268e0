#pragma once
// Where a position of one axis group stands in the scene: a red cone whose
// point is the position, a tool body above it (a funnel without a tool, a
// cylinder of the tool's diameter with one) and a label with the tool number.
// Render thread only; construction and destruction need the context current.
#include "view3d/GL_Shape.h"

class PositionMarker
{
public:
    PositionMarker(const GL_Extensions* e, juce::Colour bodyColour, const juce::String& labelText,
                   const float orientation[3], bool showStar);
    ~PositionMarker();

    /// Rebuilds the body for the current diameter; the label size that goes with it.
    float RebuildBody(const GL_Extensions* e);
    /// A text label and a body for diameter d; nothing when both are unchanged.
    void SetLabel(const GL_Extensions* e, const juce::String& text, float d);
    /// The tool number as label and a body for diameter d; nothing when both are unchanged.
    void SetTool(const GL_Extensions* e, int toolNumber, float d);
    void Draw() const;

    void SetPosition(float x, float y, float z) { position[0] = x, position[1] = y, position[2] = z; }
    const float* GetPosition() const { return position; }
    float GetLabelSize() const { return labelSize; }
    const juce::String& GetLabelText() const { return labelText; }
    const GL_Shape& GetBody() const { return body; }
    const GL_PartList& GetLabel() const { return label; }

private:
    void BuildLabel(const GL_Extensions* e);
    static float HandleSize();

    float position[3] = {0.0f, 0.0f, 0.0f};
    float labelSize = 0.0f;
    juce::Colour labelColour;
    juce::String labelText;
    int toolNumber = -1;
    juce::Colour bodyColour;
    float diameter = 0.0f;
    float orientation[3];
    GL_Shape tip;
    GL_Shape body;
    GL_PartList label;
    GL_PartList star;
    bool showStar;
};
