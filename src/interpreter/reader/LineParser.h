#pragma once
// The line reader: turns the text of one program line into the interpreter's
// LineBlock, evaluating bracket expressions, functions and parameter
// references as it goes (no tree is built). Works on its interpreter's LineBlock
// through the block's read position; every operation returns 0 on success, 1
// after it recorded an error, or the code of a failing callee (which then
// gains the operation's name in the error trace).
//
// Only the first 512 bytes of a line are looked at; a longer line is refused
// as a whole rather than read in part. No allocation except for the strings of
// comments, scripts and O-word names and the pending assignment lists.

#include "interpreter/reader/ReaderContext.h"

struct ScannedOBlock;

namespace Interpreter
{

class LineParser
{
public:
    static constexpr int maxLineLength = 512;
    static constexpr int nameSize = 512;

    explicit LineParser(const ReaderContext& context) : ctx(context) {}

    /// Reads a line into the LineBlock: 0 or an error code. A pending program
    /// dialog that must be shown before the line's next word stops the reading
    /// with 0 and `dialogRequested` set on the block; once the executor has
    /// shown it, ContinueLine reads on from there. `room`: how many bytes from
    /// `text` on may be read, all defined (0: only up to the terminator).
    /// `length`: the line's length when the caller knows it (no NUL byte
    /// before its terminator), -1 to have it measured.
    int ReadLine(const char* text, int room, bool scriptMode, int length = -1);
    int ContinueLine();

    int ReadN();
    int ReadG();
    int ReadM();
    /// Any of the value words X..W, I, J, K, P, Q, R, D, E, H, L, F, S, T, "@", "^".
    int ReadValueWord(char letter);
    int ReadParameterSet();
    int ReadOptional();
    int ReadScriptBlock();
    int ReadScriptText();
    int ReadNumberValue(double& value);
    /// After a word's letter: 0 when a value follows, else the error that
    /// names the word (a letter that begins no function is the next word).
    int RefuseWordWithoutValue(const char* reader, char letter);
    int ReadNumber(double& value);
    int ReadInteger(int& value);
    int ReadIntegerValue(int& value);
    int ReadParameter(double& value, int& precision, bool mustExist);
    int ReadParameterName(char* name, int& length, int& precision);

    // ---- bracket expressions and functions
    int ReadExpression(double& value);
    int ReadBinaryOperator(int& op);
    int BinaryOperatorPrecedence(int op) const;
    int ExecBinary(double& left, int op, double right);
    int ReadFunction(double& value);
    int ReadFunctionOperator(int& code, int& argCount);
    int ExecFunction(int code, int argCount, double& value);
    int ReadHex(unsigned& value);
    int ReadBin(unsigned& value);
    int ReadString(char* out, int& length, char stop, bool letters, bool digits, bool anyByte, bool params);

    // ---- comments and O-words (LineParser_OWord.cpp, LineParser_Prescan.cpp)
    int ReadComment(bool dialogsAllowed);
    int ReadO();
    /// Pre-scan of one line: 0, an error code, or -1 at the closing "%".
    int ReadSubs(const char* text);
    /// Registers the definition on the pre-scanned O-word line.
    int ScanSubs();
    /// The end of the pre-scan: -1 when every control block was closed, else
    /// the error naming the line that opened the first one left open.
    int EndScan();

private:
    int Fail(const char* function, const char* format, ...) __attribute__((format(printf, 3, 4)));
    int Pass(const char* function, int code);
    char Byte() const;
    char PeekAt(int offset) const;
    void SkipWhite();
    int ConflictError(const char* function, int existingG, int existingM, const char* newCode);
    int CheckGConflicts(int group, int code);
    int CheckMConflicts(int group, int m);
    int ReadScriptBlockLine();
    int ReadPercent();
    int ReadWord(char c);
    /// The common word, a value letter or G followed at once by a short plain
    /// number, read as ReadWord reads it: `read` false (and nothing read) for
    /// any other word.
    int ReadPlainWord(char c, bool& read);
    /// ReadWords' short loop: plain words from the read position on, until
    /// the first other byte or word (0, nothing more read) or an error.
    int ReadPlainWords();
    /// The G code of value v (times ten) into its group, after the checks.
    int StoreG(double v);
    /// `lineStart`: the line is read from its start (not continued after a
    /// dialog), so nothing but what this call reads is on the block.
    /// `plainDone`: the short loop has just read as far as it goes.
    int ReadWords(bool lineStart, bool plainDone);
    /// Records the request to show the pending dialog, with the read position
    /// back at the start of the word that needs it; false when none is pending.
    bool RequestPendingDialog(int wordStart);
    int ReadDialogLine(int keywordLength, bool isTitle);
    int InsertCommentValue(char* text, int& length, int limit);
    int InsertParameterValue(char* name, int& length, int limit);
    int ReadFunctionArguments(int code, int argCount, double& a, double& b);
    int EvaluateFunction(int code, double a, double b, double& value);
    int ReadOLabel(char* name, int& length, const char* function);
    int ReadOAngleName(char* name, int& length);
    int ReadOKeyword(int& kind);
    int ScanBlock(const char* label);
    void OpenScanned(const char* label, int kind);
    bool CloseScanned(const char* label, int kind);
    bool FailStrayClose(const char* label, int kind, const char* owner);
    int FailOpenBlock(const ScannedOBlock& s, const char* function);
    int ScopeOWordName(const char* label, int length);
    int ReadOValue(int kind);
    int ReadCallArguments();

    ReaderContext ctx;
    bool onlyComment = false;   // after a script block's "!}": only a comment may follow
};
}
