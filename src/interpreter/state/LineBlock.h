#pragma once
// The parsed-line record: what ReadLine found on one program line (codes per
// modal group, word values, line number, comment, script text, O-word, pending
// parameter assignments). Filled by the line reader, read by the executor and
// the handlers; reset at the start of every line. Copyable: the executor keeps
// a whole copy when it saves the parse state for a subroutine.

#include "interpreter/state/ModalGroups.h"
#include "interpreter/text/IString.h"
#include "interpreter/tables/NamedParamTable.h"
#include "interpreter/tables/NumberedParamList.h"
#include "core/AxisVec.h"
#include "core/Point3.h"
#include <array>
#include <cstdint>

struct WordSlot
{
    bool present;
    double value;
};

struct LineBlock
{
    /// Word slots, in the record's order.
    enum Word { X, Y, Z, A, B, C, U, V, W, I, J, K, P, Q, R, D, E, H, L, PolarDist, PolarAngle, WordCount };

    uint32_t errorCode = 0;
    bool programEnd = false;
    bool scriptMode = false;
    const char* text = nullptr;
    /// How many bytes from `text` on may be read, all of them defined: 0 when
    /// nothing past its terminator may be. The reader reads a short number 8
    /// bytes at a time where the room allows it.
    int textRoom = 0;
    int position = 0;
    int wordsRead = 0;
    int commandsExecuted = 0;
    int gCodes[GCodeGroupCount];
    int mCodes[MCodeGroupCount];
    WordSlot words[WordCount];
    bool lineNumberPresent = false;
    int lineNumber = 0;
    WordSlot f, s, t;
    WordSlot macroM;
    NumberedParamList pendingNumbered;
    NamedParamTable pendingNamed;
    IString comment;
    bool commentInParens = false;
    IString scriptText;
    bool scriptComplete = false;
    int oWordKind = 0;
    IString oWordName;
    double oWordValue = 0.0;
    bool dialogLine = false;
    bool reExecute = false;
    /// The reader stopped at `position` because a pending program dialog must
    /// be shown before the rest of the line is read (its values may be read
    /// there). The executor shows it, then the reader continues the line.
    bool dialogRequested = false;
    /// The reader's short loop read the whole line: it holds G codes, value
    /// words, F, S and T and nothing else (no M code, N, O-word, comment,
    /// script or assignment). Taken by the executor's first run of the line.
    bool plainRead = false;

    LineBlock() { Reset(); }

    /// Every code slot -1, every word absent, lists and strings empty, counters
    /// and flags 0, O-word value NaN. The error code is kept.
    void Reset();

    /// The slot of a word letter ("@", "^", or X..L of the slot list, either
    /// case), null for any other byte. F, S and T have their own slots.
    WordSlot* SlotOf(char letter)
    {
        // Every executed line looks up dozens of letters: a table, not a switch.
        const int k = slotIndex[static_cast<unsigned char>(letter)];
        if (k < WordCount) return &words[k];
        switch (k)
        {
            case FSlot: return &f;
            case SSlot: return &s;
            case TSlot: return &t;
            default: return nullptr;
        }
    }
    const WordSlot* SlotOf(char letter) const { return const_cast<LineBlock*>(this)->SlotOf(letter); }

    // ---- word accessors of the executor; `def` stands for a missing word
    double Get(Word w, double def) const { return words[w].present ? words[w].value : def; }
    bool Has(Word w) const { return words[w].present; }
    double GetF(double def) const { return f.present ? f.value : def; }
    double GetS(double def) const { return s.present ? s.value : def; }
    double GetT(double def) const { return t.present ? t.value : def; }
    int GetN(int def) const { return lineNumberPresent ? lineNumber : def; }
    /// X..W as an AxisVec; missing words are `def`. Inline: every move asks.
    AxisVec GetAxes(double def) const
    {
        AxisVec v;
        for (int i = 0; i < 9; ++i) v.axis[i] = words[i].present ? words[i].value : def;
        return v;
    }
    Point3 GetXYZ(double def) const { return Point3{ Get(X, def), Get(Y, def), Get(Z, def) }; }
    Point3 GetABC(double def) const { return Point3{ Get(A, def), Get(B, def), Get(C, def) }; }
    Point3 GetUVW(double def) const { return Point3{ Get(U, def), Get(V, def), Get(W, def) }; }
    Point3 GetIJK(double def) const { return Point3{ Get(I, def), Get(J, def), Get(K, def) }; }
    Point3 GetPQR(double def) const { return Point3{ Get(P, def), Get(Q, def), Get(R, def) }; }
    bool HasPolar() const { return words[PolarDist].present || words[PolarAngle].present; }
    bool HasAnyAxis() const;
    bool HasAnyIJK() const { return words[I].present || words[J].present || words[K].present; }
    bool IsMachineCoordinates() const { return gCodes[GGroupNonModal] == 530; }

private:
    enum { FSlot = WordCount, SSlot, TSlot, NoSlot };
    /// Per byte: its index in `words`, FSlot, SSlot, TSlot or NoSlot.
    static const std::array<unsigned char, 256> slotIndex;
};
