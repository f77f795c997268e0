// The drill options form: the format it detects in the file and shows, what
// its controls write into the record, and what OK and Cancel leave in the
// settings when it is shown as an import shows it.
#include "dialogs/Form_DlgNCDrill.h"
#include "dialogs/ImportOptionsOpener.h"
#include "HostedDialog.h"
#include "TempFolderTest.h"
#include "core/CoreInstances.h"
#include "core/SettingsData.h"
#include "interpreter/InterpreterInstances.h"
#include "interpreter/store/LineListCls.h"

using HostedDialog::UserClicks;

namespace
{
struct DrillFormFixture : TempFolderTest
{
    SettingsData savedSettings{};

    void SetUp() override
    {
        TempFolderTest::SetUp();
        savedSettings = SettingsDataInstance;
    }
    void TearDown() override
    {
        SettingsDataInstance = savedSettings;
        TempFolderTest::TearDown();
    }
    juce::String Write(const char* text)
    {
        const juce::File f = dir.getChildFile("board.drl");
        f.replaceWithText(text);
        return f.getFullPathName();
    }
    /// Which of the six format buttons are on, row by row ("2:3".."4:4").
    static std::string FormatButtons(Form_DlgNCDrill& form)
    {
        std::string on;
        for (int row = 0; row < 2; ++row)
            for (int k = 0; k < 3; ++k) on += form.GetFormatRow(row).GetButtonState(k) ? '1' : '0';
        return on;
    }
    static std::string ZeroBoxes(Form_DlgNCDrill& form)
    {
        std::string on;
        for (int z = 0; z < 3; ++z) on += form.GetZero(Form_DlgNCDrill::Zero(z)).GetButtonState(0) ? '1' : '0';
        return on;
    }
};
}

TEST_F(DrillFormFixture, ShowsTheFormatDetectedInTheFile)
{
    struct Case
    {
        const char* text;
        bool metric;
        int integerDigits, decimalDigits;
        const char* formats;   // 2:3 2:4 2:5 | 4:2 4:3 4:4
        const char* zeros;     // keep both, suppress leading, suppress trailing
        const char* other;     // the row of a format outside the six, shown on; "" none
    };
    const Case cases[] = {
        { "M48\nMETRIC,TZ\nT1C0.800\n%\nX12500Y3250\n", true, 4, 3, "000010", "010", "" },
        { "M48\nINCH,LZ\nT01C0.0320\n%\nX0125Y05\n", false, 2, 4, "010000", "001", "" },
        // A size of 0.8 is no inch drill; numbers of one length keep both zeros.
        { "T1C0.8\nX012500Y037500\n", true, 3, 3, "000000", "100", "3:3" },
        // A format none of the six buttons offers has a button of its own.
        { ";FILE_FORMAT=3:3\nMETRIC\nX1Y1\n", true, 3, 3, "000000", "010", "3:3" },
        { ";FILE_FORMAT=2:6\nINCH\nX1Y1\n", false, 2, 6, "000000", "010", "2:6" },
    };
    for (const Case& c : cases)
    {
        ImportNCDrillOptions record;
        record.FileName = Write(c.text);
        Form_DlgNCDrill form(&record);
        EXPECT_EQ(record.Metric, c.metric) << c.text;
        EXPECT_EQ(record.IntegerDigits, c.integerDigits) << c.text;
        EXPECT_EQ(record.DecimalDigits, c.decimalDigits) << c.text;
        EXPECT_EQ(form.GetUnits().GetButtonState(1), c.metric) << c.text;
        EXPECT_EQ(form.GetUnits().GetButtonState(0), !c.metric) << c.text;
        EXPECT_EQ(FormatButtons(form), c.formats) << c.text;
        EXPECT_EQ(ZeroBoxes(form), c.zeros) << c.text;
        ASSERT_EQ(form.HasOtherFormat(), *c.other != 0) << c.text;
        if (form.HasOtherFormat())
        {
            EXPECT_EQ(form.GetOtherFormat().GetButton(0)->getButtonText(), c.other);
            EXPECT_TRUE(form.GetOtherFormat().GetButtonState(0));
            EXPECT_TRUE(form.GetOtherFormat().isVisible());
        }
    }
}

// The detected format stays a choice: after trying another the user can
// go back to it, and a second click on it does not leave no format shown.
TEST_F(DrillFormFixture, AFormatOutsideTheSixCanBeChosenAgain)
{
    ImportNCDrillOptions record;
    record.FileName = Write(";FILE_FORMAT=3:3\nMETRIC\nX1Y1\n");
    Form_DlgNCDrill form(&record);
    ASSERT_TRUE(form.HasOtherFormat());
    UserClicks(form.GetFormatRow(1), 0, true);
    EXPECT_EQ(record.IntegerDigits, 4);
    EXPECT_EQ(record.DecimalDigits, 2);
    EXPECT_FALSE(form.GetOtherFormat().GetButtonState(0));
    UserClicks(form.GetOtherFormat(), 0, true);
    EXPECT_EQ(record.IntegerDigits, 3);
    EXPECT_EQ(record.DecimalDigits, 3);
    EXPECT_EQ(FormatButtons(form), "000000");
    UserClicks(form.GetOtherFormat(), 0, false);
    EXPECT_TRUE(form.GetOtherFormat().GetButtonState(0));
    EXPECT_EQ(record.IntegerDigits, 3);
}

TEST_F(DrillFormFixture, DetectionLeavesTheLoadedProgramAlone)
{
    Interpreter::LineListCls store;
    const std::string program = "G0 X1\n";
    ASSERT_GT(store.LoadFromMemory(program.data(), (int64_t) program.size(), L"/work/part.nc"), 0);
    store.BuildIndex();
    Interpreter::LineListCls* saved = Interpreter::ProgramStoreInstance;
    Interpreter::ProgramStoreInstance = &store;
    ImportNCDrillOptions record;
    record.FileName = Write("M48\nMETRIC,TZ\nT1C0.800\n%\nX12500Y3250\n");
    {
        Form_DlgNCDrill form(&record);
    }
    Interpreter::ProgramStoreInstance = saved;
    ASSERT_NE(store.GetFileName(), nullptr);
    EXPECT_EQ(juce::String(store.GetFileName()), "/work/part.nc");
    EXPECT_EQ(store.GetLineText(0), "G0 X1");
}

TEST_F(DrillFormFixture, UnreadableFileKeepsTheRecordsFormat)
{
    ImportNCDrillOptions record;
    record.FileName = dir.getChildFile("missing.drl").getFullPathName();
    record.Metric = false;
    record.IntegerDigits = 2;
    record.DecimalDigits = 5;
    Form_DlgNCDrill form(&record);
    EXPECT_FALSE(record.Metric);
    EXPECT_EQ(record.IntegerDigits, 2);
    EXPECT_EQ(record.DecimalDigits, 5);
    EXPECT_EQ(FormatButtons(form), "001000");
}

TEST_F(DrillFormFixture, ControlsWriteTheRecord)
{
    ImportNCDrillOptions record;
    record.FileName = Write("M48\nMETRIC,TZ\nT1C0.800\n%\nX12500Y3250\n");
    Form_DlgNCDrill form(&record);

    // A format in one row switches the other row off.
    UserClicks(form.GetFormatRow(0), 2, true);
    EXPECT_EQ(record.IntegerDigits, 2);
    EXPECT_EQ(record.DecimalDigits, 5);
    EXPECT_EQ(FormatButtons(form), "001000");

    UserClicks(form.GetUnits(), 0, true);
    EXPECT_FALSE(record.Metric);

    // Ticking a zero box turns the other two off; unticking changes nothing.
    UserClicks(form.GetZero(Form_DlgNCDrill::SuppressTrailing), 0, true);
    EXPECT_TRUE(record.KeepLeadingZeros);
    EXPECT_FALSE(record.KeepTrailingZeros);
    EXPECT_EQ(ZeroBoxes(form), "001");
    UserClicks(form.GetZero(Form_DlgNCDrill::SuppressTrailing), 0, false);
    EXPECT_FALSE(record.KeepTrailingZeros);
    UserClicks(form.GetZero(Form_DlgNCDrill::KeepBoth), 0, true);
    EXPECT_TRUE(record.KeepLeadingZeros && record.KeepTrailingZeros);

    UserClicks(form.GetMirror(), 0, true);
    UserClicks(form.GetScripts(), 0, true);
    EXPECT_TRUE(record.Mirror);
    EXPECT_TRUE(record.ScriptEnabled);

    form.GetSlider(Form_DlgNCDrill::Cut).MySliderBase::SetValue(-1.25, juce::sendNotificationSync);
    EXPECT_DOUBLE_EQ(record.CutHeight, -1.25);
}

TEST_F(DrillFormFixture, OkCopiesTheRecordIntoTheSettingsAndCancelLeavesThem)
{
    const juce::String file = Write(";FILE_FORMAT=3:3\nMETRIC\nX1Y1\n");
    struct Case { bool ok; };
    for (const Case c : { Case{ true }, Case{ false } })
    {
        SettingsDataInstance.importNCDrill_CutHeight = -3;
        SettingsDataInstance.importNCDrill_Mirror = 0;
        int started = 0;
        ImportNCDrillOptions seen;
        ImportOptionsOpener::ShowNCDrill(nullptr, file, [&](const ImportNCDrillOptions& r) {
            ++started;
            seen = r;
        });
        auto* form = HostedDialog::OpenForm<Form_DlgNCDrill>();
        ASSERT_NE(form, nullptr);
        EXPECT_EQ(HostedDialog::OpenWindow()->getName(), "Vantrello Import");
        form->GetSlider(Form_DlgNCDrill::Cut).MySliderBase::SetValue(-1.5, juce::sendNotificationSync);
        UserClicks(form->GetMirror(), 0, true);
        form->buttonClicked(c.ok ? &form->GetOkButton() : &form->GetCancelButton());
        ASSERT_TRUE(HostedDialog::PumpUntil([] { return HostedDialog::OpenWindow() == nullptr; }));

        EXPECT_EQ(started, c.ok ? 1 : 0);
        EXPECT_DOUBLE_EQ(SettingsDataInstance.importNCDrill_CutHeight, c.ok ? -1.5 : -3);
        EXPECT_EQ(SettingsDataInstance.importNCDrill_Mirror, c.ok ? 1 : 0);
        if (c.ok)
        {
            // Accepted without choosing a format: the detected 3:3 is kept.
            EXPECT_EQ(seen.IntegerDigits, 3);
            EXPECT_EQ(seen.DecimalDigits, 3);
            EXPECT_EQ(seen.FileName, file);
        }
    }
}
