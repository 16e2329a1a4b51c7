#pragma once
// The OpenGL 3.3 core entry points. Linux's libOpenGL exports them directly, so no loader is
// needed; every GL source file includes this header instead of a system GL header.

#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
