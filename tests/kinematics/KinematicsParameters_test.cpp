// The parameters of registered kinematics through the settings file: saved,
// read back, and defaults where the file has nothing usable.
#include <gtest/gtest.h>
#include <memory>
#include "TempFolderTest.h"
#include "core/MySettings.h"
#include "core/SettingsData.h"
#include "kinematics/KinematicsItem.h"
#include "kinematics/KinematicsRegistryCatalog.h"
#include "kinematics/Kinematics_Bipod.h"
#include "kinematics/Kinematics_TripodLinear.h"

namespace {

// Gives each test two registered entries, a settings file in a temporary folder and an open store.
// gtest constructs a new fixture per test, so the entries exist before SetUp runs.
class KinematicsParameters : public TempFolderTest
{
protected:
    // Registered by the test only: the system itself offers none of the family.
    KinematicsItemStore<Kinematics_TripodLinear> delta { 9310, "TestDelta", "", 6, "armLength", "effectorOffset",
                                                          "radius", "offset1", "offset2", "offset3" };
    KinematicsItemStore<Kinematics_Bipod> plotter { 9200, "TestPlotter", "", 1, "distance" };
    KinematicsRegistryCatalog catalog;
    juce::File file;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        // A fatal failure in the base SetUp only returns from that function, so it has to be
        // checked here before dir is used.
        if (HasFatalFailure()) return;
        file = dir.getChildFile("Settings.settings");
        // The record is global; resetting it keeps values of an earlier test out of this one.
        SettingsDataInstance = SettingsData {};
        KinematicsCatalogInstance = &catalog;
        OpenStore();
    }
    void TearDown() override
    {
        CloseStore();
        // The catalog is a member and dies with the fixture, so the global pointer must not
        // outlive it.
        KinematicsCatalogInstance = nullptr;
        TempFolderTest::TearDown();
    }
    // The global pointer owns the store. Call CloseStore before opening again, or the previous
    // store leaks.
    void OpenStore()
    {
        MySettingsInstance = new MySettings(file, "Settings");
        MySettingsInstance->saveDelay = -1;
    }
    // Resetting the pointer makes a second call harmless, since deleting null does nothing.
    void CloseStore()
    {
        delete MySettingsInstance;
        MySettingsInstance = nullptr;
    }
    static std::vector<double> Values(const KinematicsItem& e)
    {
        std::vector<double> v;
        for (int i = 0; i < e.GetParamCount(); ++i) v.push_back(e.GetParamValue(i));
        return v;
    }
};

TEST_F(KinematicsParameters, ValuesSavedAreTheValuesLoadedNextTime)
{
    // Fractions such as 2.0 / 3.0 need nearly all digits of a double, so a shortened text form
    // would fail. Near 123 neighbouring doubles lie about 1.4e-14 apart, so the 1e-15 tolerance
    // below demands the identical value there.
    const std::vector<double> wanted = { 301.125, 35.5, 123.456789012345, -0.75, 1e-3, 2.0 / 3.0 };
    for (int i = 0; i < 6; ++i) delta.SetParamValue(i, wanted[i]);
    plotter.SetParamValue(0, 812.25);
    SettingsData::Save();
    CloseStore();
    ASSERT_TRUE(file.existsAsFile());
    // The key joins the prefix, the entry name and the parameter name; renaming any of them loses
    // saved values.
    EXPECT_TRUE(file.loadFileAsString().contains("motionKinematics_TestDelta_radius"));

    // Zeroed so that the values checked below can only come from the file, read by a newly opened
    // store.
    for (int i = 0; i < 6; ++i) delta.SetParamValue(i, 0.0);
    plotter.SetParamValue(0, 0.0);
    OpenStore();
    SettingsData::LoadKinematics();
    const std::vector<double> got = Values(delta);
    for (int i = 0; i < 6; ++i) EXPECT_NEAR(got[i], wanted[i], 1e-15) << i;
    EXPECT_EQ(plotter.GetParamValue(0), 812.25);
}

TEST_F(KinematicsParameters, MissingOrUnusableValuesGiveTheClassDefaults)
{
    // Each value falls back separately: only offset2 is usable, and its -4.5 survives between
    // neighbours that take their defaults.
    MySettingsInstance->setValue("motionKinematics_TestDelta_armLength", "nan");
    MySettingsInstance->setValue("motionKinematics_TestDelta_effectorOffset", "inf");
    MySettingsInstance->setValue("motionKinematics_TestDelta_radius", "twelve");
    MySettingsInstance->setValue("motionKinematics_TestDelta_offset1", "");
    MySettingsInstance->setValue("motionKinematics_TestDelta_offset2", "-4.5");
    // offset3 missing
    SettingsData::LoadKinematics();
    EXPECT_EQ(Values(delta), (std::vector<double> { 269, 33, 110, 0, -4.5, 0 }));
    EXPECT_EQ(Values(plotter), (std::vector<double> { 100 }));
}

TEST_F(KinematicsParameters, AMalformedSettingsFileIsRefusedAndChangesNothing)
{
    // The bad files with a value hold 7, so a partial load would replace this 250. The second is
    // well-formed XML and must be refused for its root element.
    MySettingsInstance->setValue("motionKinematics_TestPlotter_distance", "250");
    const juce::File bad = dir.getChildFile("bad.settings");
    const char* contents[] = {
        "<?xml version=\"1.0\"?><Settings><motionKinematics_TestPlotter_distance>7</motionKin",  // cut short
        "<?xml version=\"1.0\"?><Other><motionKinematics_TestPlotter_distance>7</motionKinematics_TestPlotter_distance></Other>",
        "not xml at all",
    };
    for (const char* text : contents)
    {
        ASSERT_TRUE(bad.replaceWithText(text));
        EXPECT_FALSE(SettingsData::LoadFromFile(bad.getFullPathName().toWideCharPointer())) << text;
        EXPECT_EQ(MySettingsInstance->getValue("motionKinematics_TestPlotter_distance"), "250") << text;
    }
    EXPECT_FALSE(SettingsData::LoadFromFile(L""));
    EXPECT_FALSE(SettingsData::SaveToFile(L""));
}

TEST_F(KinematicsParameters, AnExportedFileLoadsIntoAnotherStoreAndLeavesNoTemporaryFile)
{
    plotter.SetParamValue(0, 333.5);
    SettingsData::Save();
    // A folder of its own, so that the file count below sees only what the export wrote.
    const juce::File exported = dir.getChildFile("export").getChildFile("copy.settings");
    ASSERT_TRUE(exported.getParentDirectory().createDirectory());
    ASSERT_TRUE(SettingsData::SaveToFile(exported.getFullPathName().toWideCharPointer()));
    EXPECT_EQ(exported.getParentDirectory().getNumberOfChildFiles(juce::File::findFiles), 1);

    // The entry still holds 333.5, so the store gets a different value: if the import brought
    // nothing in, LoadKinematics would set the entry to 1.
    MySettingsInstance->setValue("motionKinematics_TestPlotter_distance", "1");
    ASSERT_TRUE(SettingsData::LoadFromFile(exported.getFullPathName().toWideCharPointer()));
    SettingsData::LoadKinematics();
    EXPECT_EQ(plotter.GetParamValue(0), 333.5);
}

}  // namespace
