/*
 * Defines the view's two program-wide pointers, both null at start.
 */
#include "view3d/View3DInstances.h"

Comp_OpenGL* Comp_OpenGLInstance = nullptr;
LineListSelection* LineListSelectionInstance = nullptr;
