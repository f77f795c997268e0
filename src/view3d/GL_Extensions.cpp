/*
 * Copies the entry points that JUCE has already resolved into a table, so an unresolved one
 * arrives as null.
 */
#include "view3d/GL_Extensions.h"

GL_Extensions GL_Extensions::FromCurrentContext()
{
    GL_Extensions e;
    e.glGenBuffers = juce::gl::glGenBuffers;
    e.glBindBuffer = juce::gl::glBindBuffer;
    e.glBufferData = juce::gl::glBufferData;
    e.glDeleteBuffers = juce::gl::glDeleteBuffers;
    e.glActiveTexture = juce::gl::glActiveTexture;
    return e;
}
