#pragma once
// A test fixture with a fresh empty folder of its own under the system's
// temporary folder: SetUp makes it (a failure there ends the test), TearDown
// deletes it with everything in it. A fixture that adds its own SetUp or
// TearDown calls these first (SetUp) or last (TearDown).
#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

class TempFolderTest : public ::testing::Test
{
protected:
    juce::File dir;

    void SetUp() override
    {
        dir = tmp.getFile();
        ASSERT_TRUE(dir.createDirectory());
    }
    void TearDown() override { dir.deleteRecursively(); }

private:
    // Only its unique name is used: the folder takes the place of the file.
    juce::TemporaryFile tmp;
};
