/*
 * Feeds lit surface points to fixed-function GL, one at a time inside glBegin or as arrays over
 * the bound buffer, where normals start 12 bytes into each vertex.
 */
#include "view3d/MeshVertex.h"
#include <juce_opengl/juce_opengl.h>

using namespace juce::gl;

void MeshVertex::Emit() const
{
    glNormal3fv(normal);
    glVertex3fv(position);
}

void MeshVertex::SetArrays()
{
    glEnableClientState(GL_VERTEX_ARRAY);
    glEnableClientState(GL_NORMAL_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_INDEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glVertexPointer(3, GL_FLOAT, 24, nullptr);
    glNormalPointer(GL_FLOAT, 24, reinterpret_cast<const void*>(12));
    glDisable(GL_TEXTURE_2D);
}
