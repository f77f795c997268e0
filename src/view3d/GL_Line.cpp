/*
 * Draws one unlit segment with immediate-mode calls; it sets lighting, polygon mode, width and
 * colour itself and does not restore them.
 */
#include "view3d/GL_Line.h"
#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

void GL_Line::Draw(juce::Colour colour, const float a[3], const float b[3]) const
{
    glDisable(GL_LIGHTING);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    glLineWidth(1.0f);
    glColor4f(colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha());
    glBegin(GL_LINES);
    glVertex3fv(a);
    glVertex3fv(b);
    glEnd();
}
