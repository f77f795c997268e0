#include "core/ConsolePrint.h"
#include "core/FileUtil.h"
#include <gtest/gtest.h>
#include <cstdio>
#include <cstdlib>
#include <string>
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
