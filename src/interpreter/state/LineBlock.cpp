#include "interpreter/state/LineBlock.h"
#include <limits>

void LineBlock::Reset()
{
    programEnd = false;
    scriptMode = false;
    text = nullptr;
    position = 0;
    wordsRead = 0;
    commandsExecuted = 0;
    for (int& g : gCodes) g = -1;
    for (int& m : mCodes) m = -1;
    for (WordSlot& w : words) w = WordSlot{ false, 0.0 };
    lineNumberPresent = false;
    lineNumber = 0;
    f = s = t = macroM = WordSlot{ false, 0.0 };
    pendingNumbered.Clear();
    // Most lines assign nothing; the table's lock is not worth taking then.
    if (pendingNamed.First() != nullptr) pendingNamed.Clear();
    comment.Clear();
    commentInParens = false;
    scriptText.Clear();
    scriptComplete = false;
    oWordKind = 0;
    oWordName.Clear();
    oWordValue = std::numeric_limits<double>::quiet_NaN();
    dialogLine = false;
    reExecute = false;
    dialogRequested = false;
}

WordSlot* LineBlock::SlotOf(char letter)
{
    switch (letter)
    {
        case 'X': case 'x': return &words[X];
        case 'Y': case 'y': return &words[Y];
        case 'Z': case 'z': return &words[Z];
        case 'A': case 'a': return &words[A];
        case 'B': case 'b': return &words[B];
        case 'C': case 'c': return &words[C];
        case 'U': case 'u': return &words[U];
        case 'V': case 'v': return &words[V];
        case 'W': case 'w': return &words[W];
        case 'I': case 'i': return &words[I];
        case 'J': case 'j': return &words[J];
        case 'K': case 'k': return &words[K];
        case 'P': case 'p': return &words[P];
        case 'Q': case 'q': return &words[Q];
        case 'R': case 'r': return &words[R];
        case 'D': case 'd': return &words[D];
        case 'E': case 'e': return &words[E];
        case 'H': case 'h': return &words[H];
        case 'L': case 'l': return &words[L];
        case '@': return &words[PolarDist];
        case '^': return &words[PolarAngle];
        case 'F': case 'f': return &f;
        case 'S': case 's': return &s;
        case 'T': case 't': return &t;
        default: return nullptr;
    }
}

AxisVec LineBlock::GetAxes(double def) const
{
    AxisVec v;
    for (int i = 0; i < 9; ++i) v.axis[i] = words[i].present ? words[i].value : def;
    return v;
}

bool LineBlock::HasAnyAxis() const
{
    for (int i = 0; i < 9; ++i) if (words[i].present) return true;
    return false;
}
