#pragma once
// Makes the moves issued inside its scope absolute (G90) and puts the
// program's distance mode back when the scope ends, whether the moves
// succeeded or not. The cycles and the spline moves compute absolute
// positions themselves and hand them to the move handlers, which would
// otherwise add them to the current position in G91.

#include "interpreter/state/ModalState.h"

class AbsoluteMoveScope
{
public:
    explicit AbsoluteMoveScope(ModalState& modal) : modal(modal), saved(modal.distanceMode)
    {
        modal.distanceMode = 0;
    }
    ~AbsoluteMoveScope() { modal.distanceMode = saved; }
    AbsoluteMoveScope(const AbsoluteMoveScope&) = delete;
    AbsoluteMoveScope& operator=(const AbsoluteMoveScope&) = delete;

    /// The program's own distance mode (0 absolute, else incremental).
    int ProgramMode() const { return saved; }

private:
    ModalState& modal;
    int saved;
};
