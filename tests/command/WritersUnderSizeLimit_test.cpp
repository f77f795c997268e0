// Every writer of the user's files under a file-size limit, as on a full
// disk: each write beyond the limit fails (SIGXFSZ is ignored, so the write
// returns EFBIG instead of ending the process). The writer must say that it
// failed and leave the file that was there before as it was, with no
// temporary file beside it.
#include "SizeLimitedChild.h"
#include "TempFolderTest.h"
#include "command/file/KeysFile.h"
#include "command/file/ProfileBackup.h"
#include "command/scripts/ScriptFiles.h"
#include "core/MySettings.h"
#include "interpreter/params/ParameterFile.h"
#include "interpreter/store/LineListCls.h"
#include "interpreter/tables/CoordSystemTable.h"
#include "interpreter/tables/ToolTable.h"
#include <gtest/gtest.h>
#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
constexpr rlim_t sizeLimit = 4096;

// Lines enough to pass the limit several times over, that no archive packs
// below it.
juce::String ManyLines(const char* format, int count = 300)
{
    juce::String text;
    juce::Random random(7);
    for (int i = 1; i <= count; ++i)
        text << juce::String::formatted(format, i) << " ;" << juce::String::toHexString(random.nextInt64()) << "\n";
    return text;
}

struct WriterCase
{
    const char* name;
    const char* file;
    /// Prepares what is to be written (before the old file is put in place)
    /// and returns the writer.
    std::function<std::function<bool(const juce::File&)>(const juce::File& target)> prepare;
};

class WritersUnderSizeLimit : public TempFolderTest, public ::testing::WithParamInterface<WriterCase> {};

TEST_P(WritersUnderSizeLimit, FailAndKeepTheOldFile)
{
    const WriterCase& c = GetParam();
    const juce::File target = dir.getChildFile(c.file);
    const auto write = c.prepare(target);
    const juce::String old = "the user's older file\n";
    ASSERT_TRUE(target.replaceWithText(old, false, false, "\n"));

    EXPECT_FALSE(SizeLimitedChild::Run(sizeLimit, [&] { return write(target); })) << c.name << " reported success";
    EXPECT_EQ(target.loadFileAsString(), old) << c.name;
    for (const juce::File& f : dir.findChildFiles(juce::File::findFiles, false))
        EXPECT_TRUE(f.getFileName().startsWith("input") || f == target) << c.name << " left " << f.getFileName();

    // Without the limit the same writer succeeds and writes past it: the
    // failure above was the limit's.
    EXPECT_TRUE(SizeLimitedChild::Run(0, [&] { return write(target); })) << c.name;
    EXPECT_GT(target.getSize(), (juce::int64) sizeLimit) << c.name;
}

INSTANTIATE_TEST_SUITE_P(Writers, WritersUnderSizeLimit, ::testing::Values(
    WriterCase { "program save", "program.nc", [](const juce::File&) {
        auto program = std::make_shared<Interpreter::LineListCls>();
        const std::string text = ManyLines("G1 X%d F100").toStdString();
        program->LoadFromMemory(text.data(), (int64_t) text.size(), L"program.nc");
        program->BuildIndex();
        return [program](const juce::File& f) { return program->SaveToFile(f.getFullPathName().toWideCharPointer()) == 0; };
    } },
    WriterCase { "tool table", "ToolTable.txt", [](const juce::File& target) {
        auto table = std::make_shared<ToolTable>();
        target.replaceWithText(ManyLines("T%d D3 Z10"), false, false, "\n");
        table->Load(target.getFullPathName().toWideCharPointer());
        return [table](const juce::File&) { return table->Save(); };
    } },
    WriterCase { "coordinate systems", "CoordinateSystem.txt", [](const juce::File& target) {
        auto table = std::make_shared<CoordSystemTable>();
        target.replaceWithText(ManyLines("N%d X10 Y-5 Z1"), false, false, "\n");
        table->Load(target.getFullPathName().toWideCharPointer());
        return [table](const juce::File&) { return table->Save(); };
    } },
    WriterCase { "parameter file", "Parameters.txt", [](const juce::File&) {
        const std::string block = ManyLines("#<_home_x%d> = 1").toStdString();
        return [block](const juce::File& f) { return ParameterFile::Write(f.getFullPathName().toWideCharPointer(), block); };
    } },
    WriterCase { "settings", "Settings.settings", [](const juce::File& target) {
        auto store = std::make_shared<MySettings>(target.getSiblingFile("input.settings"), "Settings");
        store->doNotSave = true;
        const juce::StringArray lines = juce::StringArray::fromLines(ManyLines("%d"));
        for (int i = 0; i < lines.size(); ++i) store->setValue("key" + juce::String(i), lines[i]);
        return [store](const juce::File& f) { return store->SaveToFile(f); };
    } },
    WriterCase { "key bindings", "Keys.txt", [](const juce::File&) {
        const juce::String text = ManyLines("%d=0x41");
        return [text](const juce::File& f) { return KeysFile::Save(f, text); };
    } },
    WriterCase { "script", "M6.gcode", [](const juce::File&) {
        const juce::String text = ManyLines("G1 X%d");
        return [text](const juce::File& f) { return ScriptFiles::Write(f, text, true); };
    } },
    WriterCase { "profile backup", "backup.zip", [](const juce::File&) {
        ProfileBackup::Contents contents;
        contents.programText = ManyLines("G1 X%d", 2000);
        return [contents](const juce::File& f) {
            juce::String error;
            return ProfileBackup::Write(contents, f, error);
        };
    } }),
    [](const ::testing::TestParamInfo<WriterCase>& info) {
        return juce::String(info.param.name).replaceCharacter(' ', '_').toStdString();
    });

// The exports through vtrun, as a user's script runs them: exit 1 and the
// reason, the older file kept.
class ExportsUnderSizeLimit : public TempFolderTest, public ::testing::WithParamInterface<const char*> {};

int VtrunExport(const juce::File& folder, const char* format, rlim_t limit, std::string& said)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return -1;
    const pid_t pid = ::fork();
    if (pid == 0)
    {
        ::dup2(pipeFds[1], STDERR_FILENO);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        if (::chdir(folder.getFullPathName().toRawUTF8()) != 0) ::_exit(3);
        std::signal(SIGXFSZ, SIG_IGN);
        const rlimit r { limit, limit };
        if (limit != 0 && ::setrlimit(RLIMIT_FSIZE, &r) != 0) ::_exit(3);
        const std::string vtrun = std::string(VT_BIN_DIR) + "/vtrun";
        ::execl(vtrun.c_str(), vtrun.c_str(), "export", "input.nc", "--to", format, "-o",
                (std::string("out.") + format).c_str(), (char*) nullptr);
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[1024];
    ssize_t n = 0;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) said.append(buffer, (size_t) n);
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST_P(ExportsUnderSizeLimit, ExitOneAndKeepTheOldFile)
{
    const char* format = GetParam();
    juce::String program = "F100\n";
    for (int i = 1; i <= 300; ++i) program << "G1 X" << i << " Y" << (i % 2) << "\n";
    ASSERT_TRUE(dir.getChildFile("input.nc").replaceWithText(program, false, false, "\n"));
    const juce::File target = dir.getChildFile(juce::String("out.") + format);
    const juce::String old = "the user's older drawing\n";
    ASSERT_TRUE(target.replaceWithText(old, false, false, "\n"));

    std::string said;
    EXPECT_EQ(VtrunExport(dir, format, sizeLimit, said), 1) << said;
    // With the system's reason: a bare "cannot write" left the user to guess
    // (the limit stands for a full disk, whose reason is "No space left on
    // device").
    EXPECT_NE(said.find("cannot write " + target.getFullPathName().toStdString() + ": File too large"), std::string::npos)
        << said;
    EXPECT_EQ(target.loadFileAsString(), old);
    EXPECT_EQ(dir.findChildFiles(juce::File::findFiles, false).size(), 2);

    said.clear();
    EXPECT_EQ(VtrunExport(dir, format, 0, said), 0) << said;
    EXPECT_GT(target.getSize(), (juce::int64) sizeLimit);
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportsUnderSizeLimit, ::testing::Values("dxf", "csv"));
}
