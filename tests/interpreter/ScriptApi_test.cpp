// The script API groups as scripts see them: Utils, Math, Program, GCode,
// Misc and the globals Debug and Print.
#include "ScriptTestSupport.h"
#include "interpreter/tables/SystemParamTable.h"
#include <gtest/gtest.h>
#include <cfloat>
#include <clocale>
#include <cmath>
#include <limits>

using ScriptTest::Number;
using ScriptTest::Text;

namespace
{
// Gives each test a new interpreter, so parameters set by one are not seen by the next. Eval
// returns an expression's value as a number and Say as text; Run executes a script and returns its
// error text, or an empty string when it ran through.
struct ScriptApiTest : testing::Test
{
    std::unique_ptr<Interpreter::InterpCls> interp = InterpTest::MakeInterp();
    ScriptContext& context() { return interp->script; }
    double Eval(const std::string& expression) { return Number(*interp, expression); }
    std::string Say(const std::string& expression) { return Text(context(), expression); }
    std::string Run(const std::string& script) { return ScriptTest::Run(context(), script); }
};
}

TEST_F(ScriptApiTest, MathFunctions)
{
    struct Case { const char* expression; double expected; };
    // Round takes halves away from zero, so -2.5 gives -3. Div and Rem cut toward zero: -7 / 2 =
    // -3.5 becomes -3, and -7 - (-3 * 2) leaves -1. Div(-2147483648, -1) is one more than a 32-bit
    // int can hold, so it must not be worked out in that type.
    const Case cases[] = {
        { "Sin(Pi() / 2)", 1.0 },
        { "Math.Cos(0)", 1.0 },
        { "ATan2(1, 0)", M_PI / 2 },
        { "R2D(Pi())", 180.0 },
        { "D2R(90)", M_PI / 2 },
        { "e()", 2.718281828459045 },
        { "Abs(-2.5)", 2.5 },
        { "Round(2.5)", 3.0 },
        { "Round(-2.5)", -3.0 },
        { "Floor(-1.5)", -2.0 },
        { "Ceil(1.2)", 2.0 },
        { "Trunc(-1.7)", -1.0 },
        { "Round(1e20)", 1e20 },            // beyond an int: unchanged, not wrapped
        { "Div(7, 2)", 3.0 },
        { "Div(-7, 2)", -3.0 },
        { "Rem(-7, 2)", -1.0 },
        { "Div(-2147483648, -1)", 2147483648.0 },
        { "Rem(-2147483648, -1)", 0.0 },
        { "Mod(7.5, 2)", 1.5 },
        { "Pow(2, 10)", 1024.0 },
        { "Sqr(3)", 9.0 },
        { "Sqrt(16)", 4.0 },
        { "Cbrt(27)", 3.0 },
        { "Exp(0)", 1.0 },
        { "Exp2(3)", 8.0 },
        { "Exp10(3)", 1000.0 },
        { "Log(1)", 0.0 },
        { "Log2(8)", 3.0 },
        { "Log10(1000)", 3.0 },
        { "Min(2, -1)", -1.0 },
        { "Max(2, -1)", 2.0 },
        { "IsNAN(NaN) ? 1 : 0", 1.0 },
        { "IsINF(-Infinity) ? 1 : 0", 1.0 },
        { "IsINF(NaN) ? 1 : 0", 0.0 },
        { "IsFinite(1.7976931348623157e308) ? 1 : 0", 1.0 },
        { "IsFinite(NaN) ? 1 : 0", 0.0 },
    };
    for (const Case& c : cases) EXPECT_NEAR(Eval(c.expression), c.expected, 1e-12) << c.expression;
}

// The script language's own / operator would give Infinity for 1 / 0; Div and Rem throw instead,
// which stops the script.
TEST_F(ScriptApiTest, DivisionByZeroIsAScriptError)
{
    EXPECT_EQ(Run("Div(1, 0)"), "RangeError: Division by zero");
    EXPECT_EQ(Run("Rem(1, 0)"), "RangeError: Division by zero");
}

TEST_F(ScriptApiTest, GroupNamesAreTheGlobalObject)
{
    // The engine's own Math object (lower-case functions) is hidden by the group.
    EXPECT_EQ(Say("typeof Math.sin"), "undefined");
    // These group names are further names for the global object itself, so Math.Sin and Sin are
    // one function, and a function of one group can be reached through another.
    EXPECT_EQ(Say("Math.Sin === Sin && Program.GetParam === GetParam && GCode === this"), "true");
    // The last function defined leaves its position and name on the global object.
    EXPECT_EQ(Say("name + ' ' + id"), "GetColor 0");
    EXPECT_EQ(Say("typeof parent"), "pointer");
    EXPECT_EQ(Say("[IntToStr.length, ATan2.length, Pi.length, Clear.length, GetColor.length].join()"),
              "1,2,0,0,2");
}

TEST_F(ScriptApiTest, UtilsConvertNumbersAndTexts)
{
    struct Case { const char* expression; const char* expected; };
    // IntToStr drops the fraction, 3.9 to 3, while StrToInt rounds, 2.5 to 3. Reading stops at the
    // first character that does not belong to the number, so '1.25e2x' is 125, and text without a
    // number gives 0.
    const Case cases[] = {
        { "IntToStr(-7)", "-7" },
        { "IntToStr(3.9)", "3" },
        { "NumToStr(1.5)", "1.500000" },
        { "NumToStr(-1.25)", "-1.250000" },
        { "StrToInt('2.5mm')", "3" },
        { "StrToInt('  -4.4')", "-4" },
        { "StrToNum('1.25e2x')", "125" },
        { "StrToNum('x')", "0" },
        { "StrToNum()", "0" },
    };
    for (const Case& c : cases) EXPECT_EQ(Say(c.expression), c.expected) << c.expression;
}

// "%f" of a huge value is longer than the 27 characters a number text may
// have; cutting its digits would give another number, so it is written with an
// exponent and reads back as itself.
TEST_F(ScriptApiTest, NumToStrOfAHugeValueStaysTheSameNumber)
{
    // Written with "%f", 1e30 needs 31 digits, a point and 6 decimals, 38 characters in all.
    const std::string text = Say("NumToStr(1e30)");
    EXPECT_LE(text.size(), 27u);
    EXPECT_DOUBLE_EQ(std::strtod(text.c_str(), nullptr), 1e30) << text;
    EXPECT_EQ(Say("StrToNum(NumToStr(-3e21)) == -3e21"), "true");
}

TEST_F(ScriptApiTest, NumberTextsIgnoreTheProcessLocale)
{
    // German number format has a decimal comma, so C functions that follow the locale would write
    // 1,500000 and read '2.5' as 2.
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8") == nullptr) GTEST_SKIP() << "no de_DE locale";
    const std::string formatted = Say("NumToStr(1.5)");
    const double read = Eval("StrToNum('2.5')");
    // The locale belongs to the whole process, so it is set back before any check can fail.
    std::setlocale(LC_NUMERIC, "C");
    EXPECT_EQ(formatted, "1.500000");
    EXPECT_EQ(read, 2.5);
}

TEST_F(ScriptApiTest, NumberedParameters)
{
    // Slot 0 holds 3, so the zeros read for -1 and NaN below cannot come from it.
    interp->state.params[0] = 3.0;
    interp->state.params[5000] = 8.0;
    EXPECT_EQ(Eval("GetParam(0)"), 3.0);
    EXPECT_EQ(Eval("Program.GetParam(5000)"), 8.0);
    EXPECT_EQ(Eval("GetParam(-1)"), 0.0);
    EXPECT_EQ(Eval("GetParam(5001)"), 0.0);
    EXPECT_EQ(Eval("GetParam(NaN)"), 0.0);

    EXPECT_EQ(Run("SetParam(7, 2.5); Program.SetParam(5000, 4)"), "");
    EXPECT_EQ(interp->state.params[7], 2.5);
    EXPECT_EQ(interp->state.params[5000], 4.0);
    // Writes outside 0 to 5000 are dropped without a script error, and the last slot keeps its 4.
    EXPECT_EQ(Run("SetParam(5001, 9); SetParam(-1, 9)"), "");
    EXPECT_EQ(interp->state.params[5000], 4.0);
}

// A leading underscore selects the global table; other names go to the locals of the current
// level. Reading ignores case.
TEST_F(ScriptApiTest, NamedParametersGlobalAndLocal)
{
    EXPECT_EQ(Run("SetNamedParam('_speed', 12); SetNamedParam('count', 3)"), "");
    EXPECT_EQ(interp->state.globals.GetValue("_speed"), 12.0);
    EXPECT_EQ(interp->state.Level().locals.GetValue("count"), 3.0);
    EXPECT_EQ(interp->state.globals.Find("count"), nullptr);

    EXPECT_EQ(Eval("GetNamedParam('_SPEED')"), 12.0);
    EXPECT_EQ(Eval("GetNamedParam('COUNT')"), 3.0);
    // An absent global reads as 0 but an absent local as NaN, so a script can tell only the second
    // from a stored 0.
    EXPECT_EQ(Eval("GetNamedParam('_absent')"), 0.0);
    EXPECT_EQ(Say("GetNamedParam('absent')"), "NaN");
    EXPECT_EQ(Run("SetNamedParam('', 1)"), "TypeError: Invalid parameter name");
    EXPECT_EQ(Run("SetNamedParam('_' + 'x'.repeat(600), 1)"), "TypeError: Invalid parameter name");
}

TEST_F(ScriptApiTest, NamedReadsInInchModeConvertLengthsOnly)
{
    // The third argument of Set decides the conversion in inch mode: 1 is a length, 50.8 / 25.4 =
    // 2; 3 is a value per length, 100 * 25.4 = 2540; 0 is left alone.
    interp->state.globals.Set("_len", 0, 1, 50.8);
    interp->state.globals.Set("_plain", 0, 0, 50.8);
    interp->state.globals.Set("_spu", 0, 3, 100.0);
    interp->state.modal.units = 1;
    EXPECT_DOUBLE_EQ(Eval("GetNamedParam('_len')"), 2.0);
    EXPECT_DOUBLE_EQ(Eval("GetNamedParam('_plain')"), 50.8);
    EXPECT_DOUBLE_EQ(Eval("GetNamedParam('_spu')"), 2540.0);
    // Reading never changes what is stored, and writes are not converted.
    EXPECT_EQ(interp->state.globals.GetValue("_len"), 50.8);
    EXPECT_EQ(Run("SetNamedParam('_len', 3)"), "");
    EXPECT_EQ(interp->state.globals.GetValue("_len"), 3.0);
}

TEST_F(ScriptApiTest, SystemParametersReadAndWriteThrough)
{
    // Declare links the system names to the interpreter's state, so _x follows WorkPosition.X,
    // which is held in millimetres: 25.4 reads as 1 in inch mode.
    SystemParamTable::Declare(interp->state.globals, interp->state.params[0]);
    interp->state.WorkPosition.X() = 25.4;
    interp->state.modal.units = 1;
    EXPECT_DOUBLE_EQ(Eval("GetNamedParam('_x')"), 1.0);
    interp->state.modal.units = 0;
    EXPECT_DOUBLE_EQ(Eval("GetNamedParam('_x')"), 25.4);

    // _units takes the G code's number: 20 selects inches.
    EXPECT_EQ(Run("SetNamedParam('_units', 20)"), "");
    EXPECT_EQ(interp->state.modal.units, 1);
    // A write the interpreter refuses fails the script with its message.
    const std::string refused = Run("SetNamedParam('_units', 22)");
    // With position 0, rfind can match only at the start, so the text has to begin with "Error: ".
    EXPECT_EQ(refused.rfind("Error: ", 0), 0u) << refused;
    EXPECT_NE(refused.find("_units"), std::string::npos) << refused;
    EXPECT_EQ(interp->state.modal.units, 1);
}

TEST_F(ScriptApiTest, ProgramFunctionsWithoutAnInterpreterAnswerZero)
{
    // A context can exist without an interpreter: both reads give 0, and the writes do nothing and
    // raise no script error.
    ScriptContext loose(nullptr);
    EXPECT_EQ(Text(loose, "GetParam(1) + GetNamedParam('_x')"), "0");
    EXPECT_EQ(ScriptTest::Run(loose, "SetParam(1, 2); SetNamedParam('_x', 3)"), "");
}

// A line the interpreter would cut or end early would run differently from
// what the script asked for: Add refuses it.
TEST_F(ScriptApiTest, AddRefusesLinesThatCannotRunAsWritten)
{
    EXPECT_EQ(Run("GCode.Add('G0 X1\\u0000 Y2')"), "RangeError: Line holds a NUL byte");
    EXPECT_EQ(Run("GCode.Add('(\\u00e9)\\u0000 Y2')"), "RangeError: Line holds a NUL byte");
    // 'G0 X1 ' has 6 characters: with 506 blanks the line is 512 long and refused, with 505 it is
    // 511 and accepted.
    EXPECT_EQ(Run("GCode.Add('G0 X1 ' + ' '.repeat(506))"), "RangeError: Line is too long");
    EXPECT_EQ(Run("GCode.Add('G0 X1 ' + ' '.repeat(505))"), "");
    EXPECT_EQ(Run("GCode.Add('G0 X1\\n' + ' '.repeat(600))"), "RangeError: Line is too long");
    EXPECT_EQ(Run("GCode.Add()"), "");
    EXPECT_EQ(context().TakeOutputLine(), "");
}

TEST_F(ScriptApiTest, MiscGetColorIsAlwaysZero)
{
    EXPECT_EQ(Eval("GetColor(255, 65535)"), 0.0);
    EXPECT_EQ(Eval("Misc.GetColor()"), 0.0);
}

TEST_F(ScriptApiTest, PrintLogsAtMost512BytesAtACharacterBoundary)
{
    ScriptTest::LogCapture log;
    // Debug adds no line, so the four calls leave three; Print without an argument logs an empty
    // one.
    EXPECT_EQ(Run("Print('hello'); Debug('not logged'); Print('a' + '\\u00e9'.repeat(300)); Print()"), "");
    ASSERT_EQ(log.lines.size(), 3u);
    EXPECT_EQ(log.lines[0], "hello");
    // 'a' and 255 two-byte letters: the 256th would end past byte 512.
    std::string cut = "a";
    // 1 + 255 * 2 = 511 bytes. The leading 'a' puts the limit in the middle of a letter; without
    // it 256 letters would end exactly at 512, and a cut inside a character would go unnoticed.
    for (int i = 0; i < 255; ++i) cut += "\xC3\xA9";
    EXPECT_EQ(log.lines[1], cut);
    EXPECT_EQ(log.lines[2], "");
}

TEST_F(ScriptApiTest, ContextsDefineOnlyTheirGroups)
{
    // Thrown, since a context without the GCode group cannot hand text back.
    const char* probe = "throw [typeof Sin, typeof IntToStr, typeof GetParam, typeof Add, typeof GetColor, "
                        "typeof Math.sin, typeof Include].join()";
    // With the Math group defined, the engine's own Math.sin is hidden; in the context without
    // groups below it is back. Include is there in both, whatever the flags.
    ScriptContext kinematicsLike(nullptr, true, true, false, false, false);
    EXPECT_EQ(ScriptTest::Run(kinematicsLike, probe), "function,function,undefined,undefined,undefined,undefined,function");
    ScriptContext none(nullptr, false, false, false, false, false);
    EXPECT_EQ(ScriptTest::Run(none, probe), "undefined,undefined,undefined,undefined,undefined,function,function");
}
