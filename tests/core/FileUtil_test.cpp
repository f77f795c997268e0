#include "core/ConsolePrint.h"
#include "core/FileUtil.h"
#include "BytesRead.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
class TempFiles : public ::testing::Test
{
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vt_fileutil_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        for (const std::string& f : written) std::remove(f.c_str());
        rmdir(folder.c_str());
    }
    std::string Write(const std::string& name, const std::string& content)
    {
        const std::string path = folder + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        if (f == nullptr) return path;
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        written.push_back(path);
        return path;
    }
    std::string folder;
    std::vector<std::string> written;
};
}

TEST_F(TempFiles, MeasureFileCountsEveryByte)
{
    for (size_t size : { (size_t)0, (size_t)1, (size_t)65536, (size_t)65537, (size_t)200000 })
    {
        const std::string path = Write("m" + std::to_string(size), std::string(size, 'x'));
        int64_t length = -5;
        EXPECT_EQ(FileUtil::MeasureFile(path, &length), 0);
        EXPECT_EQ(length, (int64_t)size);
    }
    int64_t kept = 42;
    EXPECT_EQ(FileUtil::MeasureFile(folder + "/missing", &kept), -1);
    EXPECT_EQ(kept, 42);
}

TEST_F(TempFiles, CompareTextFilesNamesTheFirstDifferingLine)
{
    const std::string base = Write("base", "G0 X1\nG1 Y2\nM30\n");
    const std::string longLine(1000, 'q');
    struct { const char* name; std::string content; int64_t result; } cases[] = {
        { "same", "G0 X1\nG1 Y2\nM30\n", 0 },
        { "second", "G0 X1\nG1 Y3\nM30\n", 2 },
        { "shorter", "G0 X1\nG1 Y2\n", 3 },
        { "longer", "G0 X1\nG1 Y2\nM30\nM2\n", 4 },
        { "noend", "G0 X1\nG1 Y2\nM30", 0 },          // a missing last line feed is no difference
        { "crlf", "G0 X1\r\nG1 Y2\nM30\n", 1 },
        { "first", "", 1 },
    };
    for (const auto& c : cases)
        EXPECT_EQ(FileUtil::CompareTextFiles(base, Write(c.name, c.content)), c.result) << c.name;

    // Long lines are compared whole, not in pieces.
    const std::string a = Write("longA", longLine + "a\nend\n"), b = Write("longB", longLine + "b\nend\n");
    EXPECT_EQ(FileUtil::CompareTextFiles(a, b), 1);
    EXPECT_EQ(FileUtil::CompareTextFiles(base, folder + "/missing"), -1);
    EXPECT_EQ(FileUtil::CompareTextFiles(folder + "/missing", base), -1);
}

TEST(ConsolePrint, MovesTheCursorThenPrints)
{
    char* data = nullptr;
    size_t size = 0;
    FILE* f = open_memstream(&data, &size);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(ConsolePrint::At(f, 3, 14, "X%d", 25), 3);
    std::fclose(f);
    EXPECT_EQ(std::string(data, size), "\x1b[3;14HX25");
    std::free(data);
}

namespace
{
struct Folder
{
    std::string path;
    Folder()
    {
        char pattern[] = "/tmp/vt_fileutil_XXXXXX";
        path = mkdtemp(pattern) != nullptr ? pattern : "";
    }
    ~Folder() { std::system(("rm -rf '" + path + "'").c_str()); }
    std::string Read(const std::string& name) const
    {
        std::string text;
        if (FILE* f = std::fopen((path + "/" + name).c_str(), "rb"))
        {
            for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
            std::fclose(f);
        }
        return text;
    }
};

// A save through a symbolic link writes the file it names and leaves the
// link a link; the file keeps its permissions.
TEST(FileUtilReplace, WritesThroughLinksAndKeepsTheMode)
{
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    ASSERT_EQ(::mkdir((dir.path + "/real").c_str(), 0755), 0);
    {
        FILE* f = std::fopen((dir.path + "/real/table.txt").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fputs("old\n", f);
        std::fclose(f);
    }
    ASSERT_EQ(::chmod((dir.path + "/real/table.txt").c_str(), 0600), 0);
    ASSERT_EQ(::symlink("real/table.txt", (dir.path + "/link.txt").c_str()), 0);
    ASSERT_EQ(::symlink("link.txt", (dir.path + "/link2.txt").c_str()), 0);
    ASSERT_TRUE(FileUtil::ReplaceFileContent(dir.path + "/link2.txt", "new\n", 4));
    struct stat st;
    ASSERT_EQ(::lstat((dir.path + "/link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    ASSERT_EQ(::lstat((dir.path + "/link2.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(dir.Read("real/table.txt"), "new\n");
    ASSERT_EQ(::stat((dir.path + "/real/table.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
    // A link whose file does not exist yet makes that file.
    ASSERT_EQ(::symlink("real/fresh.txt", (dir.path + "/fresh.txt").c_str()), 0);
    ASSERT_TRUE(FileUtil::ReplaceFileContent(dir.path + "/fresh.txt", "x", 1));
    EXPECT_EQ(dir.Read("real/fresh.txt"), "x");
    // A loop of links ends in a failure, not a hang.
    ASSERT_EQ(::symlink("loop2", (dir.path + "/loop1").c_str()), 0);
    ASSERT_EQ(::symlink("loop1", (dir.path + "/loop2").c_str()), 0);
    EXPECT_FALSE(FileUtil::ReplaceFileContent(dir.path + "/loop1/x", "x", 1));
}

// What a killed save left is removed; a running writer's file, and files that
// only look alike, stay.
TEST(FileUtilReplace, StaleTemporaryFilesAreRemoved)
{
    Folder dir;
    ASSERT_FALSE(dir.path.empty());
    // A process id that runs no more: a child that has ended.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = "ToolTable.txt.tmp" + std::to_string(gone) + "_3";
    const std::string live = "Parameters.txt.tmp" + std::to_string(::getppid()) + "_1";
    const std::vector<std::string> names = { stale, live, "notes.tmp", "a.tmp12_x", ".tmp12_1", "ToolTable.txt" };
    for (const std::string& name : names)
        if (FILE* f = std::fopen((dir.path + "/" + name).c_str(), "wb")) std::fclose(f);
    EXPECT_EQ(FileUtil::RemoveStaleTemporaries(dir.path), std::vector<std::string>{ stale });
    for (const std::string& name : names)
        EXPECT_EQ(::access((dir.path + "/" + name).c_str(), F_OK) == 0, name != stale) << name;
}
}

// Readers of the user's files take regular files only, and never wait: a FIFO
// without a writer (which a plain open would wait on for ever), a folder and
// a missing file are refused with what they are; a regular file is read
// whole, or up to the limit asked for.
TEST_F(TempFiles, OnlyRegularFilesAreReadAndNothingElseIsWaitedOn)
{
    const std::string regular = Write("plain.txt", "0123456789");
    const std::string fifo = folder + "/fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string sub = folder + "/sub";
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    struct Case { std::string path; size_t limit; bool read; const char* said; const char* bytes; };
    const Case cases[] = {
        { regular, static_cast<size_t>(-1), true, "", "0123456789" },
        { regular, 4, true, "", "0123" },
        { fifo, static_cast<size_t>(-1), false, "a FIFO, not a regular file", "" },
        { sub, static_cast<size_t>(-1), false, "a folder, not a regular file", "" },
        { folder + "/missing.txt", static_cast<size_t>(-1), false, "No such file or directory", "" },
    };
    for (const Case& c : cases)
    {
        std::string bytes = "left over", why;
        EXPECT_EQ(FileUtil::ReadRegularFile(c.path, bytes, why, c.limit), c.read) << c.path;
        EXPECT_EQ(why, c.said) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
    }
    std::remove(fifo.c_str());
    rmdir(sub.c_str());
}

// A file that must be read whole and may not pass a size: one past it is
// refused by the size alone, with nothing read; one within it is read whole.
TEST_F(TempFiles, AWholeReadRefusesAFileLargerThanItsBoundWithoutReadingIt)
{
    const std::string small = Write("small.txt", "0123456789");
    const std::string huge = folder + "/huge.txt";
    ASSERT_TRUE(BytesRead::SparseFile(huge, "<Settings/>", int64_t(600) * 1024 * 1024));
    written.push_back(huge);
    struct Case { std::string path; size_t maxSize; bool read; int64_t size; const char* bytes; };
    const Case cases[] = {
        { small, 10, true, 0, "0123456789" },
        { small, 9, false, 10, "" },
        { huge, 16 * 1024 * 1024, false, int64_t(600) * 1024 * 1024, "" },
        { folder + "/missing.txt", 10, false, 0, "" },
    };
    for (const Case& c : cases)
    {
        std::string bytes = "left over", why;
        int64_t size = -1;
        const int64_t before = BytesRead::SoFar();
        EXPECT_EQ(FileUtil::ReadWholeRegularFile(c.path, bytes, why, c.maxSize, &size), c.read) << c.path;
        if (before >= 0 && !c.read)
        {
            EXPECT_LT(BytesRead::SoFar() - before, 64 * 1024) << c.path << ": the refused file was read";
        }
        EXPECT_EQ(size, c.size) << c.path;
        EXPECT_EQ(bytes, c.bytes) << c.path;
        EXPECT_EQ(why.empty(), c.read) << c.path << ": " << why;
    }
}

// A file the program writes that a user or a program names: a regular file is
// emptied, or written on at its end, and a missing one made; a FIFO is
// refused without waiting, also with a reader on it (where a non-blocking
// open for writing would succeed); a folder is refused.
TEST_F(TempFiles, OnlyRegularFilesAreOpenedForWritingAndNothingIsWaitedOn)
{
    const std::string fifo = folder + "/fifo.txt";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const std::string sub = folder + "/sub";
    ASSERT_EQ(::mkdir(sub.c_str(), 0700), 0);
    struct Case { std::string path; bool append; const char* said; const char* content; };
    const Case cases[] = {
        { Write("a.txt", "old\n"), false, "", "new\n" },
        { Write("b.txt", "old\n"), true, "", "old\nnew\n" },
        { folder + "/made.txt", false, "", "new\n" },
        { fifo, false, "a FIFO, not a regular file", nullptr },
        { sub, true, "a folder, not a regular file", nullptr },
    };
    written.push_back(folder + "/made.txt");
    for (const Case& c : cases)
    {
        std::string why = "left over";
        const int fd = FileUtil::OpenRegularForWriting(c.path, c.append, why);
        EXPECT_EQ(why, c.said) << c.path;
        EXPECT_EQ(fd >= 0, c.content != nullptr) << c.path;
        if (fd < 0) continue;
        EXPECT_EQ(::write(fd, "new\n", 4), 4);
        ::close(fd);
        std::string bytes;
        ASSERT_TRUE(FileUtil::ReadRegularFile(c.path, bytes, why));
        EXPECT_EQ(bytes, c.content) << c.path;
    }
    ::close(reader);
    std::remove(fifo.c_str());
    rmdir(sub.c_str());
}
