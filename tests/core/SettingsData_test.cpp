/*
 * Drives SettingsData::Load and Save against a store in a temporary folder. A test puts texts
 * under keys, Load turns them into fields of the global SettingsDataInstance, and Save writes the
 * fields back as texts. Values that Load replaces or refuses are collected by
 * SettingsLoadProblems, from which the tests take the messages. The record, the recent files, the
 * start time, the store and the kinematics catalogue are all globals, so the fixture sets them up
 * afresh and clears them again.
 */
#include "core/AppServices.h"
#include "core/MathUtil.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "core/SettingsLoadProblems.h"
#include "core/SettingsPassword.h"
#include "core/ThemeColourTable.h"
#include "core/TranslationTable.h"
#include "TempFolderTest.h"
#include <gtest/gtest.h>
#include <clocale>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <memory>
#include <functional>
#include <regex>
#include <charconv>
#include <map>
#include <string>
#include <vector>

namespace
{
// The kinematics registry as a fixed list, published while it lives.
struct FixedCatalog final : KinematicsCatalog
{
    std::vector<Entry> entries;
    // Load and Save find the catalogue through this global pointer, so the object has to outlive
    // the calls that need it. The destructor sets the pointer to null, not to an earlier
    // catalogue, so two of them must not overlap.
    explicit FixedCatalog(std::vector<Entry> e) : entries(std::move(e)) { KinematicsCatalogInstance = this; }
    ~FixedCatalog() override { KinematicsCatalogInstance = nullptr; }
    std::vector<Entry> GetEntries() const override { return entries; }
};

// Gives each test an empty store on a file that does not exist yet, and a default record.
class SettingsStore : public TempFolderTest
{
protected:
    juce::File file;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A fatal assertion in the base SetUp leaves only that function, so without this check the
        // set-up would go on without a usable folder.
        if (HasFatalFailure()) return;
        file = dir.getChildFile("Settings.settings");
        // The record outlives a test; without this reset a field could pass with a value that an
        // earlier test loaded.
        SettingsDataInstance = SettingsData {};
        RecentFilesList.clear();
        AppStartTime = juce::Time::currentTimeMillis();
        MySettingsInstance = new MySettings(file, "Settings");
        MySettingsInstance->saveDelay = -1;   // the tests decide when the file is written
    }

    void TearDown() override
    {
        // A test that called Shutdown has left a null pointer here, which delete accepts.
        delete MySettingsInstance;
        MySettingsInstance = nullptr;
        KinematicsCatalogInstance = nullptr;
        RecentFilesList.clear();
        TempFolderTest::TearDown();
    }

    static void Store(const juce::String& key, const juce::String& value) { MySettingsInstance->setValue(key, value); }
    // The fallback text tells a key that was never written from one stored as an empty text.
    static juce::String Stored(const juce::String& key) { return MySettingsInstance->getValue(key, "<missing>"); }

    // Reads the file as it lies on disk, without changing line ends; a file that cannot be read
    // gives an empty string.
    static std::string Bytes(const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData(m);
        return m.toString().toStdString();
    }
};

// ---- load rules ---------------------------------------------------------------

struct LoadCase
{
    const char* key;
    const char* stored;   // nullptr: the key is missing
    // A double holds every 32-bit integer and colour exactly, so one type serves all fields and
    // the comparison can be exact.
    double expected;
    // Reads the one field under test from the loaded record, converted to double.
    std::function<double(const SettingsData&)> field;
};

#define FIELD(expr) [](const SettingsData& d) { return (double) (d.expr); }

// The fixture is a gtest Test already, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class LoadRules : public SettingsStore, public ::testing::WithParamInterface<LoadCase> {};

TEST_P(LoadRules, StoredValueLoadsAs)
{
    const auto& c = GetParam();
    // Set beforehand so that the passwordAccepted case proves that Load clears it, whatever the
    // file says.
    SettingsDataInstance.passwordAccepted = 1;
    if (c.stored != nullptr)
        Store(c.key, c.stored);
    SettingsData::Load();
    EXPECT_EQ(c.field(SettingsDataInstance), c.expected) << c.key << " = " << (c.stored ? c.stored : "(missing)");
}

// Values outside a field's range move to the nearer end: 10 becomes 50, 30000000 becomes 20000000.
// Leading blanks, a plus sign and trailing letters do not stop the digits from being read, so "
// +200ms" is 200. A whole number too large for an int ends at the upper limit instead of wrapping
// round.
INSTANTIATE_TEST_SUITE_P(Ranges, LoadRules, ::testing::Values(
    LoadCase{ "displayRefresh", "10", 50, FIELD(displayRefresh) },
    LoadCase{ "displayRefresh", "  +200ms", 200, FIELD(displayRefresh) },
    LoadCase{ "displayRefresh", "fast", 50, FIELD(displayRefresh) },          // no digits read as 0
    LoadCase{ "displayRefresh", nullptr, 150, FIELD(displayRefresh) },
    LoadCase{ "display3DRefresh", "99999", 2500, FIELD(display3DRefresh) },
    LoadCase{ "motionEngineBuffer", "-5", 32, FIELD(motionEngineBuffer) },
    LoadCase{ "displayLineLimit", "99999999999", 2000000000, FIELD(displayLineLimit) },
    LoadCase{ "cycleTime", "0.0001", 0.001, FIELD(cycleTime) },
    LoadCase{ "speedFeed", "1234.5", 1234.5, FIELD(speedFeed) },
    LoadCase{ "motorStepsPerUnit4", "30000000", 20000000, FIELD(motorStepsPerUnit[4]) },
    LoadCase{ "importGerber_CutModePasses", "3", 3, FIELD(importGerber_CutModePasses) },
    LoadCase{ "importGerber_CutModePasses", "250", 100, FIELD(importGerber_CutModePasses) },
    LoadCase{ "importGerber_CutModePasses", "0", 1, FIELD(importGerber_CutModePasses) }));

// These take the default, not the nearer limit. 1e999 belongs here because it is too large for a
// double and reads as infinity.
INSTANTIATE_TEST_SUITE_P(NonFiniteTakesTheDefault, LoadRules, ::testing::Values(
    LoadCase{ "cycleTime", "nan", 0.001, FIELD(cycleTime) },
    LoadCase{ "motorMaxSpeed3", "inf", 40, FIELD(motorMaxSpeed[3]) },
    LoadCase{ "speedFeed", "-inf", 2100, FIELD(speedFeed) },
    LoadCase{ "speedTraverse", "1e999", 2400, FIELD(speedTraverse) },
    LoadCase{ "displayCameraAngleX", "nan", -0.52359879, FIELD(displayCameraAngleX) }));

// A flag ends at 0 or 1, so 2 becomes 1 and -1 becomes 0. A direction keeps only its sign: -7 is
// -1 and 5 is 1. Axis numbers stop at their own limits, with -1 allowed for motorOutputOrder and
// thcAxis.
INSTANTIATE_TEST_SUITE_P(FlagsAndSigns, LoadRules, ::testing::Values(
    LoadCase{ "units", "2", 1, FIELD(units) },
    LoadCase{ "units", "-1", 0, FIELD(units) },
    LoadCase{ "displayDoEval", nullptr, 1, FIELD(displayDoEval) },
    LoadCase{ "homeDir0", "-7", -1, FIELD(homeDir[0]) },
    LoadCase{ "homeDir1", "5", 1, FIELD(homeDir[1]) },
    LoadCase{ "displayAxisOrder3", nullptr, 3, FIELD(displayAxisOrder[3]) },
    LoadCase{ "displayAxisOrder0", "12", 9, FIELD(displayAxisOrder[0]) },
    LoadCase{ "motorOutputOrder8", "-4", -1, FIELD(motorOutputOrder[8]) },
    LoadCase{ "thcAxis", "20", 8, FIELD(thcAxis) },
    LoadCase{ "thcAxis", nullptr, -1, FIELD(thcAxis) }));

// Defaults of an array can differ by index: displayAxisEnabled is 1 at index 2 but 0 at index 3,
// and motionLimitPos is 350 at index 1 but 0 at index 5.
INSTANTIATE_TEST_SUITE_P(Defaults, LoadRules, ::testing::Values(
    LoadCase{ "machineType", nullptr, 1, FIELD(machineType) },
    LoadCase{ "displayAxisEnabled2", nullptr, 1, FIELD(displayAxisEnabled[2]) },
    LoadCase{ "displayAxisEnabled3", nullptr, 0, FIELD(displayAxisEnabled[3]) },
    LoadCase{ "motorLimitNeg2", nullptr, -10, FIELD(motorLimitNeg[2]) },
    LoadCase{ "motionLimitPos1", nullptr, 350, FIELD(motionLimitPos[1]) },
    LoadCase{ "motionLimitPos5", nullptr, 0, FIELD(motionLimitPos[5]) },
    LoadCase{ "motionLimitPosAct0", nullptr, 1, FIELD(motionLimitPosAct[0]) },
    LoadCase{ "ioMPGMode1", nullptr, 1, FIELD(ioMPGMode[1]) },
    LoadCase{ "ioMPGModeValue6", nullptr, 0.01, FIELD(ioMPGModeValue[6]) },
    LoadCase{ "importGerber_MarkPadsCutHeight", nullptr, -0.15, FIELD(importGerber_MarkPadsCutHeight) },
    LoadCase{ "importNCDrill_PCBSizeY", nullptr, 0, FIELD(importNCDrill_PCBSizeY) }));

// The text is read digit by digit as hexadecimal and only the last eight digits stay: 0x1234567890
// gives 0x34567890. In "blue" only b and e are such digits, hence 0xbe.
INSTANTIATE_TEST_SUITE_P(Colours, LoadRules, ::testing::Values(
    LoadCase{ "displayColorCustom", "#80FF0000", (double) 0x80ff0000u, FIELD(displayColorCustom) },
    LoadCase{ "displayColorCustom", nullptr, (double) 0xff136c74u, FIELD(displayColorCustom) },
    LoadCase{ "color3DBack", "0x1234567890", (double) 0x34567890u, FIELD(color3DBack) },
    LoadCase{ "color3DWireSkin", "blue", (double) 0xbeu, FIELD(color3DWireSkin) },   // only its hex digits count
    LoadCase{ "color3DPositionG28", nullptr, (double) 0xff556b2fu, FIELD(color3DPositionG28) }));

// These fields are worked out by Load rather than taken over. cnt goes up by one at each Load; the
// dialog size is half the menu size but at least 16, so 64 gives 32 and 20 gives 16. The pot
// values follow from k = 1023 / centre in whole numbers, as centre / (k - 2) and 2 ln(k - 1): a
// centre of 341 gives k = 3, so 341 and 2 ln 2. A stored jogPotCenterR0 is therefore ignored.
INSTANTIATE_TEST_SUITE_P(Derived, LoadRules, ::testing::Values(
    LoadCase{ "cnt", nullptr, 1, FIELD(cnt) },
    LoadCase{ "cnt", "41", 42, FIELD(cnt) },
    LoadCase{ "passwordAccepted", "1", 0, FIELD(passwordAccepted) },
    LoadCase{ "displayMenuSize", "64", 32, FIELD(displayMenuDlgSize) },
    LoadCase{ "displayMenuSize", "20", 16, FIELD(displayMenuDlgSize) },
    LoadCase{ "displayCameraPerspectiveX", "1", -0.5235987755982988, FIELD(displayCameraPerspectiveX) },
    LoadCase{ "jogPotCenterR0", "5", 41.75, FIELD(jogPotCenterR0) },
    LoadCase{ "jogPotCenter", nullptr, 2 * std::log(5.0), FIELD(jogPotCenterR1) },
    LoadCase{ "motionKinematics", "Trivial", 1, FIELD(motionKinematicsId) },
    LoadCase{ "motionKinematics", "Unknown", 1, FIELD(motionKinematicsId) }));

// A centre above 341 would make k = 1023 / centre 2 or 1: a division by zero
// or the logarithm of zero in the response curve.
INSTANTIATE_TEST_SUITE_P(JogPotCentre, LoadRules, ::testing::Values(
    LoadCase{ "jogPotCenter", "0", 1, FIELD(jogPotCenter) },
    LoadCase{ "jogPotCenter", "341", 341, FIELD(jogPotCenter) },
    LoadCase{ "jogPotCenter", "342", 341, FIELD(jogPotCenter) },
    LoadCase{ "jogPotCenter", "1023", 341, FIELD(jogPotCenter) },
    LoadCase{ "jogPotCenter", "600", 341, FIELD(jogPotCenterR0) },
    LoadCase{ "jogPotCenter", "600", 2 * std::log(2.0), FIELD(jogPotCenterR1) },
    LoadCase{ "jogPotCenter", "1", 1 / 1021.0, FIELD(jogPotCenterR0) }));

// Values that are out of range, not numbers or not finite are replaced, and
// each replacement is said with the value used (AllNumericFields below covers
// every field).
INSTANTIATE_TEST_SUITE_P(ValuesNotTakenAsWritten, LoadRules, ::testing::Values(
    // A speed of zero or less is no speed: its least value would make a
    // traverse of 10 mm last a week.
    LoadCase{ "speedTraverse", "-5", 2400, FIELD(speedTraverse) },
    LoadCase{ "speedTraverse", "0", 2400, FIELD(speedTraverse) },
    LoadCase{ "speedTraverse", "1e-320", 2400, FIELD(speedTraverse) },
    LoadCase{ "speedTraverse", "0.0001", 0.001, FIELD(speedTraverse) },
    LoadCase{ "speedTraverse", "12abc", 12, FIELD(speedTraverse) },
    LoadCase{ "speedTraverse", "fast", 2400, FIELD(speedTraverse) },
    // Below zero where zero means "no limit" to the planner: the default,
    // never no limit.
    LoadCase{ "motorMaxSpeed0", "-3", 40, FIELD(motorMaxSpeed[0]) },
    LoadCase{ "motorMaxAcceleration2", "-5", 25, FIELD(motorMaxAcceleration[2]) },
    LoadCase{ "motionMaxSpeed", "-1", 40, FIELD(motionMaxSpeed) },
    LoadCase{ "motorBacklash0", "-1", 0, FIELD(motorBacklash[0]) },
    LoadCase{ "displayCameraPanX", "1e-320", 0, FIELD(displayCameraPanX) },
    // Whole-number fields: a number text that is no whole number takes the
    // default, not its leading digits (1e-320 once gave a line limit of 1).
    LoadCase{ "displayLineLimit", "1e-320", 2500000, FIELD(displayLineLimit) },
    LoadCase{ "displayLineLimit", "1e308", 2500000, FIELD(displayLineLimit) },
    LoadCase{ "displayLineLimit", "2.5", 2500000, FIELD(displayLineLimit) },
    LoadCase{ "displayLineLimit", "1e3", 1000, FIELD(displayLineLimit) },
    LoadCase{ "displayAxisEnabled0", "nan", 1, FIELD(displayAxisEnabled[0]) },
    LoadCase{ "displayAxisEnabled1", "-inf", 1, FIELD(displayAxisEnabled[1]) },
    LoadCase{ "displayNumberOfPosRows", "-0", 1, FIELD(displayNumberOfPosRows) },
    LoadCase{ "displayGauges", "inf", 7, FIELD(displayGauges) }));

// Mixes replaced values with accepted ones, so that a missing message and a needless one both
// fail.
TEST_F(SettingsStore, EveryValueNotTakenAsWrittenIsSaidWithTheValueUsed)
{
    Store("speedTraverse", "-5");
    Store("displayLineLimit", "1e-320");
    Store("cycleTime", "nan");
    Store("units", "2");
    Store("displayRefresh", "99999999999");
    Store("speedFeed", "1234.5");          // taken
    Store("homeDir0", "-7");               // a direction by its sign: taken
    Store("motorMaxSpeed0", "-0");         // zero: taken
    SettingsData::Load();
    const juce::StringArray said = SettingsLoadProblems::Take();
    // The messages come in the order in which Load goes through the fields, not in that of the
    // Store calls: units was stored fourth and is said first.
    const juce::StringArray expected = {
        "The setting \"units\" holds \"2\", which is neither 0 nor 1; 1 is used instead.",
        "The setting \"displayRefresh\" holds \"99999999999\", which lies beyond the whole numbers a setting holds; "
        "1000 is used instead.",
        "The setting \"displayLineLimit\" holds \"1e-320\", which is not a whole number; 2500000 is used instead.",
        "The setting \"speedTraverse\" holds \"-5\", which is below its least value 0.001; 2400 is used instead.",
        "The setting \"cycleTime\" holds \"nan\", which is not a finite number; 0.001 is used instead.",
    };
    EXPECT_EQ(said.joinIntoString("\n"), expected.joinIntoString("\n"));
    // 0 and -0 compare equal, so only the sign bit shows that "-0" was loaded as plain zero.
    EXPECT_FALSE(std::signbit(SettingsDataInstance.motorMaxSpeed[0]));

    // The save writes the values used: the next start says nothing.
    SettingsData::Save();
    // This Load reads what Save has just written, so any message now would mean that a replaced
    // value went back into the store as it was.
    SettingsData::Load();
    EXPECT_TRUE(SettingsLoadProblems::Take().isEmpty());
    EXPECT_EQ(Stored("speedTraverse"), "2400.00000000000000000000");
}

TEST(SettingsLoadProblemsAlert, ManyAreCountedAndTheFirstListed)
{
    const juce::StringArray few = { "a", "b" };
    EXPECT_EQ(SettingsLoadProblems::ForAlert(few), "a\n\nb");
    juce::StringArray many;
    for (int i = 0; i < 621; ++i) many.add("problem " + juce::String(i));
    // With a limit of 3 the first three are listed and the other 618 only counted. The short list
    // above gets no heading, just a blank line between its entries.
    EXPECT_EQ(SettingsLoadProblems::ForAlert(many, 3),
              "621 values of the settings were not taken as written (the log lists them all):\n"
              "problem 0\nproblem 1\nproblem 2\n... and 618 more.");
}

// One numeric setting as SettingsFields.def describes it, with arrays spread out to one entry per
// element.
struct NumericField
{
    juce::String key;
    bool isDouble;
    // The rule's name as text, taken from the macro argument; the test below chooses its checks by
    // it.
    juce::String rule;
    // Checked only where the rule is "Range".
    double lo, hi;
    std::function<double(const SettingsData&)> get;
};

// Builds the table by defining the field macros and then including SettingsFields.def, whose
// entries expand to push_back calls. A field added there is covered by the test without a change
// here.
std::vector<NumericField> NumericFields()
{
    std::vector<NumericField> f;
// The field's name doubles as its key in the store. The trailing arguments of an entry are
// accepted but not used.
#define VT_INT(name, rule, lo, hi, ...) \
    f.push_back({ #name, false, #rule, (double) (lo), (double) (hi), [](const SettingsData& d) { return (double) d.name; } });
// Each element has its own key, the name followed by the index, such as motorMaxSpeed3. The lambda
// captures i by value because it is called long after the loop has ended.
#define VT_INTS(name, count, rule, lo, hi, ...)                                                        \
    for (int i = 0; i < (count); ++i)                                                                 \
        f.push_back({ #name + juce::String(i), false, #rule, (double) (lo), (double) (hi),           \
                      [i](const SettingsData& d) { return (double) d.name[i]; } });
#define VT_DBL(name, rule, lo, hi, ...) \
    f.push_back({ #name, true, #rule, (double) (lo), (double) (hi), [](const SettingsData& d) { return d.name; } });
#define VT_DBLS(name, count, rule, lo, hi, ...)                                                        \
    for (int i = 0; i < (count); ++i)                                                                 \
        f.push_back({ #name + juce::String(i), true, #rule, (double) (lo), (double) (hi),            \
                      [i](const SettingsData& d) { return d.name[i]; } });
#include "core/SettingsFields.def"
    return f;
}

// The text of a double as the messages give it: the shortest that reads back.
juce::String Shortest(double v)
{
    char buf[64];
    // to_chars does not depend on the locale and writes no terminator, so the length has to come
    // from the returned pointer. The shortest form of a double fits easily into 64 characters.
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return juce::String(buf, (size_t) (r.ptr - buf));
}

// Stores one bad text under all numeric keys at once, loads, and then checks each field's value
// together with the message about it.
TEST_F(SettingsStore, AllNumericFieldsHoldSaneValuesWhateverTheFileHolds)
{
    const std::vector<NumericField> fields = NumericFields();
    // Guards against a table that came out empty or cut short, with which the loops below would
    // pass without checking much.
    ASSERT_GT(fields.size(), 600u);
    // Covers what is not finite, too large for any field, too large for a double (1e400),
    // negative, negative zero, too small for a normal double (1e-320), and no number at all.
    const char* bad[] = { "nan", "inf", "-inf", "1e308", "-1e308", "-0", "1e-320", "-5", "1e400", "x" };
    for (const char* text : bad)
    {
        for (const NumericField& f : fields) Store(f.key, text);
        SettingsData::Load();
        std::map<juce::String, juce::String> said;
        for (const juce::String& m : SettingsLoadProblems::Take())
        {
            // The key is the text between the first pair of quotes, so The setting "units" holds
            // "2" gives units.
            const juce::String key = m.fromFirstOccurrenceOf("\"", false, false).upToFirstOccurrenceOf("\"", false, false);
            EXPECT_EQ(said.count(key), 0u) << key << " said twice for " << text;
            said[key] = m;
        }
        double written = 0;
        // sscanf accepts "nan" and "inf" too and reads 1e400 as infinity, so written may not be
        // finite; that is sorted out where taken is worked out.
        const bool isNumber = std::sscanf(text, "%lf", &written) == 1 && std::string(text) != "x";
        for (const NumericField& f : fields)
        {
            const double v = f.get(SettingsDataInstance);
            const std::string where = (f.key + " = " + text).toStdString();
            // Fatal, because the comparisons below mean nothing for NaN.
            ASSERT_TRUE(std::isfinite(v)) << where;
            // DBL_MIN is the smallest normal double: a value such as 1e-320 must not get through,
            // as dividing by it would overflow.
            EXPECT_FALSE(v != 0.0 && std::fabs(v) < DBL_MIN) << where;
            // Negative zero equals 0.0, so its sign has to be tested separately; it would also be
            // printed with a minus.
            EXPECT_FALSE(v == 0.0 && std::signbit(v)) << where;
            if (f.rule == "Range")
            {
                EXPECT_GE(v, f.lo) << where;
                EXPECT_LE(v, f.hi) << where;
                if (f.lo > 0.0 && f.isDouble) { EXPECT_GT(v, 0.0) << where; }
            }
            else if (f.rule == "Flag") { EXPECT_TRUE(v == 0.0 || v == 1.0) << where; }
            else if (f.rule == "Sign") { EXPECT_TRUE(v >= -1.0 && v <= 1.0) << where; }
            if (f.rule == "Count" || f.rule == "Sign") continue;   // not the value written, by their rule
            // A value counts as taken when the field equals the number written. "-0" loaded as 0
            // is taken, since the two compare equal; "-5" loaded as 2400 is not.
            const bool taken = isNumber && std::isfinite(written) && v == written;
            auto it = said.find(f.key);
            // Works both ways: a replaced value without a message fails, and so does a message
            // about a value that was taken.
            EXPECT_EQ(it != said.end(), !taken) << where << " loaded as " << v;
            if (it != said.end())
            {
                // Whole-number fields are printed as integers and the others in the shortest form
                // that reads back, so the message must name exactly the value in the record.
                const juce::String used = f.isDouble ? Shortest(v) : juce::String((int) v);
                EXPECT_TRUE(it->second.endsWith("; " + used + " is used instead.")) << it->second.toStdString();
            }
        }
    }
}

TEST_F(SettingsStore, KinematicsIdComesFromTheRegistryByName)
{
    FixedCatalog catalog({ { 1, "Trivial", {} }, { 7, "Delta", {} } });
    // The file holds the name, while the record holds the id that the catalogue gives for it, here
    // 7.
    Store("motionKinematics", "Delta");
    SettingsData::Load();
    EXPECT_EQ(SettingsDataInstance.motionKinematicsId, 7);
}

TEST_F(SettingsStore, ThemeIsRebuiltFromTheCustomColour)
{
    Store("displayColorCustom", "0xff00ff00");
    SettingsData::Load();
    // Load has to pass the new colour on to the table; changing the record alone would leave the
    // old theme.
    EXPECT_EQ(ThemeColourTable::Get(16, 3).getARGB(), 0xff00ff00u);
    // The table is global and the fixture does not reset it, so later tests would otherwise see
    // the green theme.
    ThemeColourTable::ResetCustomSet();
}

// A text too long for its field is refused whole, never cut (a cut path or
// whitelist entry could name another program): the field keeps its value,
// terminated, and the refusal is said.
TEST_F(SettingsStore, TextFieldsTooLongAreRefusedAndAlwaysTerminated)
{
    auto long40 = juce::String::repeatedString("abcdefghij", 4);
    // Fills the array to its last element, leaving no terminator. After the refusal the text must
    // still be there, 32 characters long, with the last element set to zero.
    std::fill(std::begin(SettingsDataInstance.os), std::end(SettingsDataInstance.os), L'x');
    SettingsDataInstance.connectionPrimaryIdent[0] = 0;
    Store("os", long40);
    // 300 characters, more than the 255 that this field holds.
    Store("connectionPrimaryIdent", juce::String::repeatedString("0123456789", 30));
    // Has characters of two, three and four bytes in UTF-8, to show that they survive loading and
    // saving.
    auto unicode = juce::String::fromUTF8("Fr\xc3\xa4se \xe2\x82\xac \xf0\x9f\x94\xa7");
    Store("description", unicode);
    SettingsData::Load();

    const auto& d = SettingsDataInstance;
    EXPECT_EQ(juce::String(d.os), juce::String::repeatedString("x", 32));
    EXPECT_EQ(d.os[32], L'\0');
    // The field was emptied above, so a text that had been cut to fit would show up here.
    EXPECT_EQ(juce::String(d.connectionPrimaryIdent), "");
    EXPECT_EQ(juce::String(d.description), unicode);
    const juce::StringArray refused = SettingsLoadProblems::Take();
    ASSERT_EQ(refused.size(), 2);
    EXPECT_TRUE(refused[0].contains("\"os\" holds 40 characters, more than the 32")) << refused[0];
    EXPECT_TRUE(refused[1].contains("connectionPrimaryIdent")) << refused[1];
    // Exactly as long as the field can hold is taken.
    Store("os", long40.substring(0, 32));
    // The limits themselves are allowed: 32 characters for os and 255 here, each leaving one
    // element for the terminator.
    Store("connectionPrimaryIdent", juce::String::repeatedString("0123456789", 30).substring(0, 255));
    SettingsData::Load();
    EXPECT_EQ(juce::String(d.os), long40.substring(0, 32));
    EXPECT_EQ(juce::String(d.connectionPrimaryIdent).length(), 255);
    EXPECT_TRUE(SettingsLoadProblems::Take().isEmpty());

    SettingsData::Save();
    EXPECT_EQ(Stored("os"), long40.substring(0, 32));
    EXPECT_EQ(Stored("description"), unicode);
}

// An axis whose negative limit lies above its positive one has no travel:
// both ends take their defaults, and the start says which.
TEST_F(SettingsStore, CrossedLimitsTakeTheAxissDefaultsAndAreSaid)
{
    // Either value would be accepted alone; only the pair is wrong, so the check has to come after
    // both are read.
    Store("motorLimitNeg0", "500");
    Store("motorLimitPos0", "400");
    Store("motorLimitNeg1", "-5");      // in order: taken
    Store("motorLimitPos1", "300");
    Store("motorLimitNeg2", "7");       // no travel, but not crossed: taken
    Store("motorLimitPos2", "7");
    Store("motionLimitNeg4", "10");
    Store("motionLimitPos4", "-10");
    SettingsData::Load();
    const auto& d = SettingsDataInstance;
    // Both ends are replaced, not just one: keeping 400 with the default -20 would mix the file's
    // value with a default.
    EXPECT_EQ(d.motorLimitNeg[0], -20.0);
    EXPECT_EQ(d.motorLimitPos[0], 200.0);
    EXPECT_EQ(d.motorLimitNeg[1], -5.0);
    EXPECT_EQ(d.motorLimitPos[1], 300.0);
    // Equal ends are not crossed, so the pair stays as written and is not mentioned.
    EXPECT_EQ(d.motorLimitNeg[2], 7.0);
    EXPECT_EQ(d.motionLimitNeg[4], 0.0);
    EXPECT_EQ(d.motionLimitPos[4], 0.0);
    const juce::StringArray said = SettingsLoadProblems::Take();
    // Each pair gives one message with both keys, both stored values and both defaults; index 0 is
    // named X and index 4 is named B.
    const juce::StringArray expected = {
        "The motor limits of axis X, \"motorLimitNeg0\" 500 and \"motorLimitPos0\" 400, have the negative limit "
        "above the positive one; the defaults -20 and 200 are used instead.",
        "The travel limits of axis B, \"motionLimitNeg4\" 10 and \"motionLimitPos4\" -10, have the negative limit "
        "above the positive one; the defaults 0 and 0 are used instead.",
    };
    EXPECT_EQ(said.joinIntoString("\n"), expected.joinIntoString("\n"));
    // The save writes the values used: the next start says nothing.
    SettingsData::Save();
    SettingsData::Load();
    EXPECT_TRUE(SettingsLoadProblems::Take().isEmpty());
    EXPECT_EQ(Stored("motorLimitNeg0"), "-20.00000000000000000000");
}

// A password too long for its field keeps the settings protected by the
// whole text, is never shown, and stays in the file; a new password, or
// clearing it, replaces it.
TEST_F(SettingsStore, APasswordTooLongForItsFieldKeepsTheProtectionOn)
{
    // Ten times four characters make 40, while the field holds 32.
    const juce::String secret = juce::String::repeatedString("s3cr", 10);
    Store("password", secret);
    SettingsData::Load();
    // The whole text is in force, not its first 32 characters and not an empty password, which
    // would open the settings.
    EXPECT_EQ(SettingsPassword::InForce(), secret);
    const juce::StringArray said = SettingsLoadProblems::Take();
    ASSERT_EQ(said.size(), 1);
    EXPECT_TRUE(said[0].contains("settings password")) << said[0];
    EXPECT_TRUE(said[0].contains("stay protected")) << said[0];
    // The message goes to the user and the log, so it must not contain even a piece of the
    // password.
    EXPECT_FALSE(said[0].contains("s3cr")) << said[0];
    SettingsData::Save();
    // The field cannot hold this text, so Save must not overwrite the stored password with what
    // the field has.
    EXPECT_EQ(Stored("password"), secret);
    SettingsData::Load();
    EXPECT_EQ(SettingsPassword::InForce(), secret);
    // Clears the messages of this Load, so that the last check sees only those of the one that
    // follows.
    SettingsLoadProblems::Take();

    // A password given since is the one in force.
    std::wcscpy(SettingsDataInstance.password, L"short");
    // A text in the field wins over the long password remembered from the file.
    EXPECT_EQ(SettingsPassword::InForce(), "short");
    // Must drop both the field and the remembered text; otherwise the long password would come
    // back into force.
    SettingsPassword::Clear();
    EXPECT_EQ(SettingsPassword::InForce(), "");

    // One that fits is taken as it is.
    Store("password", secret.substring(0, 32));
    SettingsData::Load();
    EXPECT_EQ(SettingsPassword::InForce(), secret.substring(0, 32));
    EXPECT_TRUE(SettingsLoadProblems::Take().isEmpty());
}

TEST_F(SettingsStore, TextFieldWithoutTerminatorIsSavedUpToItsEnd)
{
    SettingsData::Load();
    // All 33 elements are filled, so there is no terminator, and Save must stop at the end of the
    // array instead of reading on into the next field.
    std::fill(std::begin(SettingsDataInstance.cpu), std::end(SettingsDataInstance.cpu), L'c');
    SettingsData::Save();
    EXPECT_EQ(Stored("cpu"), juce::String::repeatedString("c", 33));
}

TEST_F(SettingsStore, RecentFilesSkipMissingOnesAndSaveTheirCount)
{
    auto existing = [&](const char* name) {
        auto f = dir.getChildFile(name);
        EXPECT_TRUE(f.create());
        return f.getFullPathName();
    };
    // Load looks at the indices 0 to 4 only, which is why c.nc at index 7 stays out although the
    // file exists.
    Store("fileRecentCount", "5");
    Store("fileRecent0", existing("a.nc"));
    Store("fileRecent1", dir.getChildFile("gone.nc").getFullPathName());
    Store("fileRecent2", dir.getFullPathName());   // a folder counts as well
    Store("fileRecent3", dir.getChildFile("gone2.nc").getFullPathName());
    Store("fileRecent4", existing("b.nc"));
    Store("fileRecent7", existing("c.nc"));        // beyond the count
    SettingsData::Load();

    ASSERT_EQ(RecentFilesList.size(), 3);
    // The entries that remain close up and keep their order: indices 0, 2 and 4 become 0, 1 and 2.
    EXPECT_EQ(RecentFilesList[0], dir.getChildFile("a.nc").getFullPathName());
    EXPECT_EQ(RecentFilesList[1], dir.getFullPathName());
    EXPECT_EQ(RecentFilesList[2], dir.getChildFile("b.nc").getFullPathName());

    SettingsData::Save();
    EXPECT_EQ(Stored("fileRecentCount"), "3");
    EXPECT_EQ(Stored("fileRecent2"), dir.getChildFile("b.nc").getFullPathName());
    // Save writes the indices 0 to 2 and removes nothing. The stored count of 3 keeps the next
    // Load from reading this leftover.
    EXPECT_EQ(Stored("fileRecent4"), dir.getChildFile("b.nc").getFullPathName());  // older keys stay
}

TEST_F(SettingsStore, RecentFilesStopAtTheListSize)
{
    Store("fileRecentSize", "2");
    Store("fileRecentCount", "2000000000");   // a damaged count must not stall the start
    // The path is the same each time and it exists, so neither a missing file nor a repeated one
    // explains the result: only the list size limits it.
    for (int i = 0; i < 4; ++i)
        Store("fileRecent" + juce::String(i), dir.getFullPathName());
    SettingsData::Load();
    EXPECT_EQ(RecentFilesList.size(), 2);
}

// ---- save ------------------------------------------------------------------------

TEST_F(SettingsStore, SaveWritesExactNumberTextsWhateverTheLocale)
{
    // German number format has a decimal comma, which would make the stored texts unreadable
    // elsewhere if Save followed the locale.
    if (std::setlocale(LC_ALL, "de_DE.UTF-8") == nullptr)
        GTEST_SKIP() << "locale de_DE.UTF-8 is not installed";
    Store("displayColorCustom", "0x00ff00");
    SettingsData::Load();
    // The longest text a double can give with 20 decimals: a sign, 309 digits, the point and 20
    // more make 331 characters.
    SettingsDataInstance.speedFeed = -DBL_MAX;
    SettingsData::Save();
    // The locale belongs to the whole process, so it is put back before the snprintf below, which
    // needs a decimal point, and before other tests run.
    std::setlocale(LC_ALL, "C");

    // Twenty decimals show the binary value nearest to 0.1, which is not exactly 0.1.
    EXPECT_EQ(Stored("jogStep"), "0.10000000000000000555");
    EXPECT_EQ(Stored("speedTraverse"), "2400.00000000000000000000");
    EXPECT_EQ(Stored("importGerber_MarkPadsCutHeight"), "-0.14999999999999999445");
    EXPECT_EQ(Stored("motorLimitNeg0"), "-20.00000000000000000000");
    char widest[400];
    std::snprintf(widest, sizeof widest, "%.20f", -DBL_MAX);
    EXPECT_EQ(Stored("speedFeed"), juce::String(widest));
    // Colours are saved without leading zeros, so 0x00ff00 comes back shorter but with the same
    // value.
    EXPECT_EQ(Stored("displayColorCustom"), "0xff00");
    EXPECT_EQ(Stored("color3DWireSkin"), "0x80f0e68c");
    EXPECT_EQ(Stored("displayAxisOrder4"), "4");
    EXPECT_EQ(Stored("version"), "2018424");
}

TEST_F(SettingsStore, EmptyStoreSavesEveryKeyAsTheGoldenFile)
{
    // The fixture's -1 holds back the writing; with 0, Save reaches the file that is compared
    // here.
    MySettingsInstance->saveDelay = 0;
    SettingsData::Load();
    SettingsData::Save();
    ASSERT_TRUE(file.existsAsFile());

    // The two time stamps depend on the clock and the time zone.
    auto actual = std::regex_replace(Bytes(file), std::regex("<(applicatonStart|applicatonEnd)>[^<]*<"), "<$1>(time)<");
    auto golden = juce::File(VT_TEST_DATA_DIR).getChildFile("golden/EmptySettings.settings");
    if (actual != Bytes(golden))
    {
        // The differing output is kept in the temporary folder, outside the test's own one, so
        // that it can still be compared with the golden file after the test.
        auto out = juce::File::getSpecialLocation(juce::File::tempDirectory).getChildFile("EmptySettings.actual");
        out.replaceWithData(actual.data(), actual.size());
        FAIL() << "differs from " << golden.getFullPathName() << "; written: " << out.getFullPathName();
    }
    // The comparison above blanks out the time stamps, so their form is checked here on the
    // untouched file.
    EXPECT_TRUE(std::regex_search(Bytes(file), std::regex("<applicatonStart>\\d{4}/\\d\\d/\\d\\d \\d\\d:\\d\\d:\\d\\d<")));
}

TEST_F(SettingsStore, SaveThenLoadGivesTheSameRecord)
{
    Store("speedFeed", "1234.5678");
    Store("os", juce::String::fromUTF8("Linux \xe2\x9c\x93"));
    Store("homeDir4", "-1");
    Store("color3DGrid", "0x123");
    SettingsData::Load();
    SettingsData::Save();
    // The first save is the reference rather than the stored texts, since Save writes them in its
    // own form: 1234.5678 gets 20 decimals.
    auto first = MySettingsInstance->getAllProperties();

    SettingsData::Load();
    SettingsData::Save();
    auto second = MySettingsInstance->getAllProperties();

    ASSERT_EQ(first.size(), second.size());
    for (int i = 0; i < first.size(); ++i)
    {
        auto key = first.getAllKeys()[i];
        // These two have to differ: cnt goes up at each Load, and the end stamp follows the clock.
        if (key == "cnt" || key == "applicatonEnd") continue;
        EXPECT_EQ(first.getAllValues()[i], second[key]) << key;
    }
    EXPECT_EQ(second["cnt"].getIntValue(), first["cnt"].getIntValue() + 1);
}

// The live record is replaced field by field; a field the copy forgot would
// keep its old value. Written bytes are found by copying over two different
// backgrounds: only padding between an int and a double may stay unwritten.
TEST(SettingsRecord, StoreFieldsCopiesEveryField)
{
    auto from = std::make_unique<SettingsData>(), a = std::make_unique<SettingsData>(),
         b = std::make_unique<SettingsData>();
    std::memset(from.get(), 0x5a, sizeof(SettingsData));
    std::memset(a.get(), 0x00, sizeof(SettingsData));
    std::memset(b.get(), 0xff, sizeof(SettingsData));
    // A byte that is copied ends as 0x5a in both targets. One that is not keeps its background and
    // so differs, 0x00 against 0xff.
    SettingsData::StoreFields(*a, *from);
    SettingsData::StoreFields(*b, *from);

    auto* pa = reinterpret_cast<const unsigned char*>(a.get());
    auto* pb = reinterpret_cast<const unsigned char*>(b.get());
    for (size_t i = 0; i < sizeof(SettingsData);)
    {
        // Equal bytes were copied. The loop has no step of its own because a run of differing
        // bytes is skipped as a whole.
        if (pa[i] == pb[i]) { ++i; continue; }
        size_t run = 0;
        while (i + run < sizeof(SettingsData) && pa[i + run] != pb[i + run]) ++run;
        // A gap is accepted only if it starts 4 bytes past a multiple of 8 and ends on the next
        // multiple, such as bytes 12 to 15: the padding between an int and a double aligned to 8.
        EXPECT_TRUE(run <= 4 && i % 8 == 4 && (i + run) % 8 == 0) << run << " bytes at offset " << i << " not copied";
        i += run;
    }
}

TEST_F(SettingsStore, RunningTimeIsCountedOncePerRun)
{
    Store("tim", "5");
    SettingsData::Load();
    // Ten minutes and five seconds ago: whole minutes count, so the 5 stored become 15.
    AppStartTime = juce::Time::currentTimeMillis() - 10 * 60000 - 5000;
    SettingsData::Save();
    EXPECT_EQ(SettingsDataInstance.tim, 15);
    EXPECT_EQ(Stored("tim"), "15");
    // The same start time means the same run, whose minutes are already in the total; adding them
    // again would give 25.
    SettingsData::Save();   // a settings-dialog apply, then the exit save
    EXPECT_EQ(SettingsDataInstance.tim, 15);

    // Another start time begins a new count, which adds 3 to the 15.
    AppStartTime = juce::Time::currentTimeMillis() - 3 * 60000;   // a new run
    SettingsData::Save();
    EXPECT_EQ(SettingsDataInstance.tim, 18);
}

TEST_F(SettingsStore, SettingsFromAnotherFileNeverOverwriteTheProfilesFile)
{
    // With this delay Save would normally write the file, so only the flag set below can be what
    // prevents it.
    MySettingsInstance->saveDelay = 0;
    SettingsData::Load();
    SettingsDataInstance.loadedFromOtherFile = 1;
    SettingsData::Save();
    EXPECT_FALSE(file.exists());
    // The refusal is set on the store itself, so a later write through the store does not reach
    // the file either.
    EXPECT_TRUE(MySettingsInstance->doNotSave);
    EXPECT_EQ(Stored("cnt"), "1");   // the store itself holds the values
}

TEST_F(SettingsStore, KinematicsParametersAreSavedPerKinematics)
{
    // The second entry has a parameter name with a blank, which cannot be part of an XML tag name.
    FixedCatalog catalog({
        { 1, "Trivial", {} },
        { 5, "Delta", { { "armLength", 250.5 }, { "base radius", -1 } } },
    });
    Store("motionKinematics", "Delta");
    MySettingsInstance->saveDelay = 0;
    SettingsData::Load();
    SettingsData::Save();

    EXPECT_EQ(Stored("motionKinematics"), "Delta");
    // The key is built from the kinematics name and the parameter name, so the parameters of
    // different kinematics lie side by side without overwriting each other.
    EXPECT_EQ(Stored("motionKinematics_Delta_armLength"), "250.50000000000000000000");
    // A parameter name that is no XML name still leaves a readable file.
    MySettings back(file, "Settings");
    ASSERT_TRUE(back.loadedOk);
    EXPECT_EQ(back.getValue("motionKinematics_Delta_base radius"), "-1.00000000000000000000");

    SettingsDataInstance.motionKinematicsId = 99;   // no longer registered
    SettingsData::Save();
    // An id without an entry has no name to save, so the text is empty rather than the old
    // "Delta".
    EXPECT_EQ(Stored("motionKinematics"), "");
}

TEST_F(SettingsStore, ShutdownSavesAndReleasesTheStoreAndTheLanguageTable)
{
    // Shutdown deletes this table, so the test must not delete it as well.
    TranslationTableInstance = new TranslationTable(dir);
    SettingsData::Load();
    SettingsData::Shutdown();
    EXPECT_EQ(MySettingsInstance, nullptr);
    EXPECT_EQ(TranslationTableInstance, nullptr);
    // Read through a new store, as the old one is gone: Shutdown has written the file although the
    // fixture had turned off the automatic saving.
    EXPECT_TRUE(MySettings(file, "Settings").getValue("cnt") == "1");
    SettingsData::Shutdown();   // nothing left: nothing happens
    SettingsData::Load();       // without a store every field takes its default
    EXPECT_EQ(SettingsDataInstance.displayRefresh, 150);
}
}
