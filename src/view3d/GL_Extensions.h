#pragma once
// The few OpenGL entry points that are not guaranteed by OpenGL 1.x: buffer
// objects and texture units. The renderer fills one table per GL context from
// the entry points the framework resolved; every drawable keeps a pointer to
// it. A null table makes a drawable inert; a table without glBindBuffer makes
// drawables fall back to display lists.
//
// Threads: filled and used on the render thread only, with the context current.
#include <juce_opengl/juce_opengl.h>

struct GL_Extensions
{
    void (KHRONOS_APIENTRY* glGenBuffers)(::GLsizei, ::GLuint*) = nullptr;
    void (KHRONOS_APIENTRY* glBindBuffer)(::GLenum, ::GLuint) = nullptr;
    void (KHRONOS_APIENTRY* glBufferData)(::GLenum, ::GLsizeiptr, const void*, ::GLenum) = nullptr;
    void (KHRONOS_APIENTRY* glDeleteBuffers)(::GLsizei, const ::GLuint*) = nullptr;
    void (KHRONOS_APIENTRY* glActiveTexture)(::GLenum) = nullptr;

    /// The entry points of the current context (render thread, context current).
    static GL_Extensions FromCurrentContext();
    /// Buffer objects are used exactly when glBindBuffer was resolved (and its
    /// companions, without which a buffer could not be filled or freed).
    bool HasBindBuffer() const
    {
        return glBindBuffer != nullptr && glGenBuffers != nullptr && glBufferData != nullptr
               && glDeleteBuffers != nullptr;
    }
};
