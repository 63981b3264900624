/*
 * Holds the OpenGL function pointers and fills them by name. They stay null until Load runs, so it
 * must succeed before anything is drawn.
 */
#include "platform/render/Gl.h"

namespace bh::gl {

#define BH_GL_DEFINE(type, name) type name = nullptr;
BH_GL_FUNCTIONS(BH_GL_DEFINE)
#undef BH_GL_DEFINE

bool Load(void* (*getProc)(const char*), std::string* error) {
// Stops at the first missing function, leaving later pointers as they were.
#define BH_GL_LOAD(type, name)                                                         \
    name = reinterpret_cast<type>(getProc("gl" #name));                                \
    if (!name) {                                                                       \
        if (error) *error = "the OpenGL driver lacks gl" #name " (OpenGL 3.3 needed)"; \
        return false;                                                                  \
    }
    BH_GL_FUNCTIONS(BH_GL_LOAD)
#undef BH_GL_LOAD
    return true;
}

}  // namespace bh::gl
