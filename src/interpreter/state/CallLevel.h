#pragma once
// One call level of an interpreter: level 0 ("MAIN") runs the program; a
// subroutine call takes the next level with its own text, line counter,
// local named parameters and saved state.

#include "interpreter/text/IString.h"
#include "interpreter/state/ModalState.h"
#include "interpreter/tables/NamedParamTable.h"
#include "interpreter/tables/NumberedParamList.h"

namespace Interpreter { class LineListCls; }

struct CallLevel
{
    IString name;
    int lineCounter = 0;                    // index of the level's next line
    Interpreter::LineListCls* text = nullptr;
    NumberedParamList savedParams;          // the caller's numbered parameters
    NamedParamTable locals;
    ModalState savedModal;                  // M70..M73
    bool modalSaved = false;
    bool autoRestore = false;
    int blockDepthAtCall = 0;               // open control blocks when the level was entered
};
