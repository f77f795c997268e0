#pragma once
// A modal state at its defaults whose every byte, padding included, was `fill`
// before its fields were assigned one by one: two such states with different
// fills differ only between their fields.
#include "interpreter/state/InterpSettings.h"
#include "interpreter/state/ModalState.h"
#include <cstring>

inline ModalState ModalStateOver(unsigned char fill)
{
    alignas(ModalState) unsigned char bytes[sizeof(ModalState)];
    std::memset(bytes, fill, sizeof bytes);
    ModalState* s = reinterpret_cast<ModalState*>(bytes);
    s->Reset(InterpSettings::Defaults());
    ModalState out;
    std::memcpy(&out, s, sizeof out);
    return out;
}
