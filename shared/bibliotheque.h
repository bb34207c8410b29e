// Exports of a library loaded by the program (dlopen): the root interface factory and the optional
// hand-over of the program's application window handle.
#pragma once

#include "shared/unknown.h"

#include <cstdint>

extern "C" {
// extern "C" void Fct_Create(IUnknown** out): hands out the library's root interface (one reference
// for the caller). Other kinds of libraries may use another export name with the same form.
typedef void (*TFct_Create)(IUnknown** out);

// extern "C" void SetHandleEXE(intptr_t handle): optional; receives the program's application window
// handle right after loading.
typedef void (*TFct_SetHandleEXE)(intptr_t handle);
}
