#pragma once
// The word check of one line: every G and M code on the line claims the words
// it may use; two codes claiming the same word, a code missing a word it
// requires, or a word that no code claims make the line wrong.

struct LineBlock;
namespace Interpreter { class InterpCls; class ErrorRecorder; }

struct WordClaims
{
    /// Counter order: other characters; X Y Z A B C U V W @ ^ I J K P Q R D E H L N F S T M; axis words.
    enum { Other, X, Y, Z, A, B, C, U, V, W, PolarDist, PolarAngle, I, J, K, P, Q, R, D, E, H, L, N, F, S, T, M, Axis, Count };
    int counters[Count] = {};

    /// The counter of a word letter, Other for anything else.
    static int IndexOf(char letter);
};

/// Counts each letter of `letters`; the first letter now claimed twice, 0 when none.
char ClaimWords(const char* letters, WordClaims& claims);
/// The first required letter whose word the line lacks ("*": none of X..W), 0 when none.
char MissingWord(const LineBlock& block, const char* required);
/// The first word on the line that no code claimed (F, S, T, N and G never), 0 when none.
char UnclaimedWord(const LineBlock& block, const WordClaims& claims);
/// Whether the line holds the word: "@", "^", A..Z but G and O (M is the macro argument).
bool HasWord(const LineBlock& block, char letter);
/// The letters of the present words in the order X..W @ ^ I J K P Q R D E H L N F S T M,
/// terminated; returns the count. The buffer holds 32 bytes.
int ListWords(const LineBlock& block, char* buffer);

/// Checks one G code (times ten) of the line against its row: 0 or 1 with the
/// error recorded from "CheckGCode".
int CheckGCodeWords(const LineBlock& block, Interpreter::ErrorRecorder& errors, int codeTimesTen, WordClaims& claims);
/// Checks one M code of the line: 0 or 1 with the error recorded from "CheckMCode".
int CheckMCodeWords(const LineBlock& block, Interpreter::ErrorRecorder& errors, int code, WordClaims& claims);
/// The same for the interpreter's parsed line and error record (defined with
/// the interpreter, CheckGCode.cpp).
int CheckGCodeWords(Interpreter::InterpCls& interp, int codeTimesTen, WordClaims& claims);
int CheckMCodeWords(Interpreter::InterpCls& interp, int code, WordClaims& claims);
