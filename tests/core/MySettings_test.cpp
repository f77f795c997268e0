#include "core/MySettings.h"
#include "TempFolderTest.h"
#include "BytesRead.h"
#include <gtest/gtest.h>
#include <memory>
#include <juce_events/juce_events.h>

namespace
{
const std::string header = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

class MySettingsFile : public TempFolderTest
{
protected:
    juce::File file;

    void SetUp() override
    {
        TempFolderTest::SetUp();
        if (HasFatalFailure()) return;
        file = dir.getChildFile("Settings.settings");
    }

    static std::string Bytes(const juce::File& f)
    {
        juce::MemoryBlock m;
        f.loadFileAsData(m);
        return m.toString().toStdString();
    }
    void WriteRaw(const std::string& text)
    {
        ASSERT_TRUE(file.replaceWithData(text.data(), text.size()));
    }
    /// The file written as `text`, read into a store that never writes it back.
    std::unique_ptr<MySettings> ReadBack(const std::string& text)
    {
        WriteRaw(text);
        auto s = std::make_unique<MySettings>(file, "Settings");
        s->saveDelay = -1;
        return s;
    }
};

TEST_F(MySettingsFile, WritesTheExactFormat)
{
    MySettings s(file, "Settings");
    s.saveDelay = -1;
    s.setValue("plain", "Tool 3: 1,5 mm (fast) #2 ~ok");
    s.setValue("markup", "a&b<c>d\"e");
    s.setValue("other", juce::String::fromUTF8("x^y`z \xc3\xa9 \xe2\x82\xac"));
    s.setValue("control", juce::String::charToString(1) + "\t");
    s.setValue("lines", "one\r\ntwo\nthree");
    s.setValue("empty", "");
    ASSERT_TRUE(s.Save());

    EXPECT_EQ(Bytes(file), header +
        "<Settings>\r\n"
        "  <plain>Tool 3: 1,5 mm (fast) #2 ~ok</plain>\r\n"
        "  <markup>a&amp;b&lt;c&gt;d&quot;e</markup>\r\n"
        "  <other>x&#94;y&#96;z &#233; &#8364;</other>\r\n"
        "  <control>&#1;&#9;</control>\r\n"
        "  <lines>one\r\ntwo\nthree</lines>\r\n"
        "  <empty></empty>\r\n"
        "</Settings>\r\n");
}

TEST_F(MySettingsFile, EmptyStoreIsAnEmptyElement)
{
    MySettings s(file, "Obj3D");
    EXPECT_TRUE(s.Save());
    EXPECT_EQ(Bytes(file), header + "<Obj3D/>\r\n");
}

TEST_F(MySettingsFile, ValuesReadBack)
{
    struct { juce::String written, read; } values[] = {
        { "a<b & c>d", "a<b & c>d" },
        { juce::String::fromUTF8("\xc3\xa4\xc3\xb6\xc3\xbc \xf0\x9f\x94\xa7"), juce::String::fromUTF8("\xc3\xa4\xc3\xb6\xc3\xbc \xf0\x9f\x94\xa7") },
        { "  padded  ", "  padded  " },
        { juce::String::charToString(1) + juce::String::charToString(31), juce::String::charToString(1) + juce::String::charToString(31) },
        { "^`\"'", "^`\"'" },
        { "", "" },
        // Blanks and line ends alone are the value, not layout between tags.
        { " ", " " },
        { "\t \r\n", "\t \r\n" },
        // Written as they are, line ends come back as XML readers give them: LF.
        { "one\r\ntwo\rthree", "one\ntwo\nthree" },
    };
    {
        MySettings s(file, "Settings");
        s.saveDelay = -1;
        for (int i = 0; i < (int) std::size(values); ++i)
            s.setValue("k" + juce::String(i), values[i].written);
        ASSERT_TRUE(s.Save());
    }
    MySettings back(file, "Settings");
    ASSERT_TRUE(back.loadedOk);
    ASSERT_EQ(back.getAllProperties().size(), (int) std::size(values));
    for (int i = 0; i < (int) std::size(values); ++i)
        EXPECT_EQ(back.getValue("k" + juce::String(i), "missing"), values[i].read) << i;
}

TEST_F(MySettingsFile, RootTagIgnoresCaseAndNestedTextIsJoined)
{
    WriteRaw("<?xml version=\"1.0\"?>\n<settings>\n <a>x<b>y</b>z</a>\n <c>1</c></settings>");
    MySettings s(file, "Settings");
    EXPECT_TRUE(s.loadedOk);
    EXPECT_EQ(s.getValue("a"), "xyz");
    EXPECT_EQ(s.getIntValue("c"), 1);
    EXPECT_FALSE(s.NeedsWriting());
}

TEST_F(MySettingsFile, LayoutAroundTheRootIsPassedOver)
{
    struct { const char* text; const char* a; } cases[] = {
        { "\xef\xbb\xbf<?xml version=\"1.0\"?>\r\n<!-- saved --><Settings a='1'>\r\n  <a>1</a>\r\n</Settings>\r\n<!-- end -->\r\n", "1" },
        { "<Settings><a b=\"&quot;x&quot;\">y</a><empty/><c/></Settings>", "y" },
        { "<Settings><a>line 1\r\nline 2\rline 3</a></Settings>", "line 1\nline 2\nline 3" },
        { "<Settings><a><![CDATA[&lt;\r\n]]>x</a></Settings>", "&lt;\r\nx" },
    };
    for (const auto& c : cases)
    {
        const auto s = ReadBack(c.text);
        EXPECT_TRUE(s->loadedOk) << c.text;
        EXPECT_EQ(s->getValue("a"), juce::String(c.a)) << c.text;
    }
}

TEST_F(MySettingsFile, ProcessingInstructionsAreSkipped)
{
    // Text after an instruction inside an element once made the reader loop
    // for ever. "?" "?>" is split so that no trigraph is read.
    struct { const char* text; bool loaded; const char* a; } cases[] = {
        { "<Settings><a>1</a><?pi?>x</Settings>", true, "1" },
        { "<Settings><a>1<?pi x?>2</a></Settings>", true, "12" },
        { "<?xml version=\"1.0\"?><Settings><a><![CDATA[<?x?>]]>y<!-- <?z?> --></a></Settings>", true, "<?x?>y" },
        { "<Settings><?" "?>\xff", false, "" },
        { "<Settings><a>1</a><?never closed", false, "" },
    };
    for (const auto& c : cases)
    {
        const auto s = ReadBack(c.text);
        EXPECT_EQ(s->loadedOk, c.loaded) << c.text;
        EXPECT_EQ(s->getValue("a"), c.a) << c.text;
    }
}

TEST_F(MySettingsFile, ReferencesToNonCharactersReadAsReplacement)
{
    // The reader gives back whatever number a reference names: a surrogate,
    // a value above U+10FFFF, or the wrapped-around number of a damaged
    // reference. Such a value was written out with a raw NUL byte, so the
    // next start read nothing at all.
    struct { const char* text; const char* key; const char* value; } cases[] = {
        { "<Settings><a>x&#1432697;y&#55296;z</a></Settings>", "a", "x\xef\xbf\xbdy\xef\xbf\xbdz" },
        // What this damaged reference reads as is the reader's affair; the
        // file written after it must read back.
        { "<settings><a>\xff<b>i<s><b&#33<2settings>;</", "a", nullptr },
    };
    for (const auto& c : cases)
    {
        WriteRaw(c.text);
        {
            MySettings s(file, "Settings");
            s.saveDelay = -1;
            if (c.value != nullptr)
            {
                EXPECT_EQ(s.getValue(c.key), juce::String::fromUTF8(c.value)) << c.text;
            }
            s.setValue("b", "kept");
            ASSERT_TRUE(s.Save());
        }
        MySettings back(file, "Settings");
        EXPECT_TRUE(back.loadedOk) << c.text;
        if (c.value != nullptr)
        {
            EXPECT_EQ(back.getValue(c.key), juce::String::fromUTF8(c.value)) << c.text;
        }
        EXPECT_EQ(back.getValue("b"), "kept") << c.text;
    }
}

TEST_F(MySettingsFile, ForeignOrBrokenFilesLoadNothing)
{
    const char* cases[] = {
        "<?xml version=\"1.0\"?><Other><cnt>5</cnt></Other>",
        "<?xml version=\"1.0\"?><Settings><cnt>5</cnt><units>",
        "not xml at all",
        "  \n",
        // Tags that do not match, a damaged reference, text after the root,
        // an attribute left open: each is a damaged file, not a setting.
        "<Settings><cnt>5</cnt><a>1</b></Settings>",
        "<Settings><cnt>5<x>y</cnt></x></Settings>",
        "<Settings><cnt>5</cnt><a>&#12a;</a></Settings>",
        "<Settings><cnt>5</cnt><a>&amp</a></Settings>",
        "<Settings><cnt>5</cnt></Settings>trailing",
        "<Settings><cnt>5</cnt></Settings><Settings/>",
        "<Settings><cnt>5</cnt><a x='1>2</a></Settings>",
    };
    for (auto* text : cases)
    {
        WriteRaw(text);
        MySettings s(file, "Settings");
        EXPECT_FALSE(s.loadedOk) << text;
        EXPECT_EQ(s.getAllProperties().size(), 0) << text;
    }
}

// A file that is no settings file this program reads says what it is
// instead, and changes nothing: neither the keys the store holds nor, for a
// file far larger than settings, the memory, since it is refused by its size
// before a byte of it is read (read, a valid file padded to 600 MB held the
// window for 24 s and took gigabytes, and then loaded).
TEST_F(MySettingsFile, AFileThatIsNoSettingsFileSaysWhatItIsAndChangesNothing)
{
    const std::string doc = "<?xml version=\"1.0\"?><Settings><cnt>5</cnt></Settings>";
    const auto wide = [&doc](bool bigEnd, int width) {
        std::string out;
        for (char c : doc)
            for (int i = 0; i < width; ++i)
                out += (bigEnd ? i == width - 1 : i == 0) ? c : '\0';
        return out;
    };
    const juce::int64 huge = juce::int64(600) * 1024 * 1024;
    struct Case { std::string text; juce::int64 size; juce::String said; };
    const Case cases[] = {
        { wide(false, 2), 0, "it is UTF-16 (little-endian), not a settings file this program reads (UTF-8 text)" },
        { wide(true, 2), 0, "it is UTF-16 (big-endian), not a settings file" },
        { std::string("\xff\xfe\0\0", 4) + wide(false, 4), 0, "it is UTF-32 (little-endian), not a settings file" },
        { doc, huge, MySettings::TooLargeText(huge) },
        { "<?xml version=\"1.0\"?><Other><cnt>5</cnt></Other>", 0, "its outermost element is <Other>, not <Settings>" },
        { "<Settings><cnt>5</cnt>", 0, "it is not a well-formed settings document" },
        { "", 0, "it is empty" },
    };
    ASSERT_TRUE(MySettings::TooLargeText(huge).endsWith("more than the 16,777,216 bytes (16.0 MB) a settings file may hold"))
        << MySettings::TooLargeText(huge);
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.said);
        ASSERT_TRUE(BytesRead::SparseFile(file.getFullPathName().toStdString(), c.text,
                                          c.size > 0 ? c.size : (juce::int64) c.text.size()));
        MySettings store(juce::File(), "Settings");
        store.saveDelay = -1;
        store.setValue("kept", "1");
        juce::String why;
        const juce::int64 before = BytesRead::SoFar();
        EXPECT_FALSE(store.LoadFromFile(file, &why));
        if (c.size > 0 && before >= 0)
        {
            EXPECT_LT(BytesRead::SoFar() - before, 1024 * 1024) << "the file was read";
        }
        EXPECT_TRUE(why.startsWith(c.said)) << why;
        EXPECT_EQ(store.getAllProperties().size(), 1);
        EXPECT_EQ(store.getValue("kept"), "1");
        // The store of the file itself starts empty and says the same.
        MySettings own(file, "Settings");
        own.saveDelay = -1;
        EXPECT_FALSE(own.loadedOk);
        EXPECT_EQ(own.readError, why);
    }
    // The same document as UTF-8, or UTF-16 with its byte order mark, reads.
    for (const std::string& text : { doc, std::string("\xff\xfe", 2) + wide(false, 2) })
    {
        WriteRaw(text);
        MySettings store(juce::File(), "Settings");
        store.saveDelay = -1;
        juce::String why;
        EXPECT_TRUE(store.LoadFromFile(file, &why)) << why;
        EXPECT_EQ(store.getIntValue("cnt"), 5);
    }
}

TEST_F(MySettingsFile, FilesThatWouldRunTheReaderOutOfStackAreUnreadable)
{
    auto nested = [](int levels) {
        std::string t = "<?xml version=\"1.0\"?><Settings><cnt>5</cnt>";
        for (int i = 0; i < levels; ++i) t += "<a x='>'>";
        for (int i = 0; i < levels; ++i) t += "</a>";
        return t + "</Settings>";
    };
    struct { std::string text; bool loaded; } cases[] = {
        { nested(MySettings::maxNesting - 1), true },
        { nested(50000), false },
        { "<?xml version=\"1.0\"?><!DOCTYPE Settings [<!ENTITY e \"v\">]><Settings><cnt>5</cnt><!-- <<<< --></Settings>", true },
    };
    for (const auto& c : cases)
    {
        const auto s = ReadBack(c.text);
        EXPECT_EQ(s->loadedOk, c.loaded) << c.text.substr(0, 120);
        EXPECT_EQ(s->getIntValue("cnt"), c.loaded ? 5 : 0) << c.text.substr(0, 120);
    }
}

// Only the references XML names itself are read; an entity of a DOCTYPE
// was expanded by the framework's reader without bound (a file of 330
// bytes held it for minutes, growing).
TEST_F(MySettingsFile, FilesThatUseEntitiesOfTheirOwnAreUnreadable)
{
    struct { std::string text; bool loaded; const char* value; } cases[] = {
        { "<?xml version=\"1.0\"?><!DOCTYPE Settings [<!ENTITY e \"&e;&e;\">]><Settings><cnt>5</cnt><k>&e;</k></Settings>", false, "" },
        { "<!DOCTYPE Settings [<!ENTITY e \"v\">]><Settings><cnt>5</cnt><k>&e;</k></Settings>", false, "" },
        { "<!-- <!DOCTYPE Settings [<!ENTITY e \"v\">]> --><Settings><cnt>5</cnt><k a='&e;'>1</k></Settings>", false, "" },
        { "<Settings><cnt>5</cnt><k>a &amp; b &LT;&#65;&#x42;&quot;&apos;&gt;</k></Settings>", true, "a & b <AB\"'>" },
    };
    for (const auto& c : cases)
    {
        const auto s = ReadBack(c.text);
        EXPECT_EQ(s->loadedOk, c.loaded) << c.text;
        EXPECT_EQ(s->getIntValue("cnt"), c.loaded ? 5 : 0) << c.text;
        EXPECT_EQ(s->getValue("k"), juce::String(c.value)) << c.text;
    }
}

// The file and its bytes in memory read alike: the file path hands its bytes
// to the same reader (UTF-16 with its mark included).
TEST_F(MySettingsFile, BytesInMemoryReadAsTheFileDoes)
{
    const std::string utf8 = "<?xml version=\"1.0\"?><Settings><cnt>5</cnt><name>\xc3\xa9t\xc3\xa9</name></Settings>";
    juce::MemoryOutputStream utf16;
    utf16.writeShort((short) 0xFEFF);
    const juce::String decoded = juce::String::fromUTF8(utf8.c_str());
    for (auto p = decoded.getCharPointer(); !p.isEmpty();)
        utf16.writeShort((short) p.getAndAdvance());
    const std::string texts[] = { utf8, std::string((const char*) utf16.getData(), utf16.getDataSize()),
                                  "<?xml version=\"1.0\"?><Settings><cnt>5</cnt>" };
    for (const std::string& text : texts)
    {
        WriteRaw(text);
        MySettings fromFile(file, "Settings");
        MySettings fromMemory(juce::File(), "Settings");
        fromFile.saveDelay = fromMemory.saveDelay = -1;
        EXPECT_EQ(fromMemory.ReadXmlData(text.data(), text.size()), fromFile.loadedOk);
        EXPECT_EQ(fromMemory.getAllProperties(), fromFile.getAllProperties());
    }
    MySettings s(juce::File(), "Settings");
    ASSERT_TRUE(s.ReadXmlData(texts[1].data(), texts[1].size()));
    EXPECT_EQ(s.getValue("name"), juce::String::fromUTF8("\xc3\xa9t\xc3\xa9"));
}

TEST_F(MySettingsFile, MissingFileIsAnEmptyStoreThatLoadedOk)
{
    MySettings s(file, "Settings");
    EXPECT_TRUE(s.loadedOk);
    EXPECT_EQ(s.getAllProperties().size(), 0);
    EXPECT_FALSE(file.exists());   // nothing changed, nothing written
}

TEST_F(MySettingsFile, UnchangedValueWritesNothing)
{
    MySettings s(file, "Settings");
    s.setValue("units", "1");
    ASSERT_TRUE(file.existsAsFile());   // saveDelay 0 writes at once
    ASSERT_TRUE(file.deleteFile());
    s.setValue("units", "1");
    EXPECT_FALSE(file.exists());
    s.setValue("units", "0");
    EXPECT_TRUE(file.existsAsFile());
}

TEST_F(MySettingsFile, DoNotSaveBatchesChangesIntoOneWrite)
{
    MySettings s(file, "Settings");
    s.doNotSave = true;
    for (int i = 0; i < 400; ++i)
        s.setValue("key" + juce::String(i % 20), i);
    EXPECT_FALSE(file.exists());
    EXPECT_TRUE(s.NeedsWriting());
    EXPECT_FALSE(s.Save());

    s.doNotSave = false;
    EXPECT_TRUE(s.SaveIfNeeded());
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_FALSE(s.NeedsWriting());
    EXPECT_EQ(MySettings(file, "Settings").getIntValue("key19"), 399);

    ASSERT_TRUE(file.deleteFile());
    EXPECT_TRUE(s.SaveIfNeeded());      // nothing pending: no write
    EXPECT_FALSE(file.exists());
}

TEST_F(MySettingsFile, SetValuesActsAsSetValueOnEachPairWithOneWrite)
{
    MySettings s(file, "Settings");
    s.setValue("b", "1");
    s.setValue("a", "2");
    ASSERT_TRUE(file.deleteFile());
    // Present keys keep their places, new ones follow in the order given, a
    // key given twice takes its last value, an empty key is ignored.
    s.SetValues({ { "z", "new" }, { "a", "2" }, { "b", "changed" }, { "", "x" }, { "c", "3" }, { "z", "last" } });
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(s.getAllProperties().getAllKeys(), juce::StringArray({ "b", "a", "z", "c" }));
    EXPECT_EQ(s.getAllProperties().getAllValues(), juce::StringArray({ "changed", "2", "last", "3" }));
    EXPECT_EQ(MySettings(file, "Settings").getAllProperties(), s.getAllProperties());

    // Keys differ by letter case; nothing changed writes nothing.
    ASSERT_TRUE(file.deleteFile());
    s.SetValues({ { "a", "2" }, { "c", "3" } });
    EXPECT_FALSE(file.exists());
    s.SetValues({ { "A", "4" } });
    EXPECT_EQ(s.getValue("a"), "2");
    EXPECT_EQ(s.getValue("A"), "4");
    EXPECT_TRUE(file.existsAsFile());
}

TEST_F(MySettingsFile, DelayedWriteHappensOnTheTimer)
{
    MySettings s(file, "Settings");
    s.saveDelay = 30;
    s.setValue("a", "1");
    s.setValue("a", "2");
    EXPECT_FALSE(file.exists());
    juce::MessageManager::getInstance()->runDispatchLoopUntil(300);
    EXPECT_TRUE(file.existsAsFile());
    EXPECT_EQ(MySettings(file, "Settings").getValue("a"), "2");
}

TEST_F(MySettingsFile, DestructorWritesAPendingChange)
{
    {
        MySettings s(file, "Settings");
        s.saveDelay = -1;
        s.setValue("a", "kept");
        EXPECT_FALSE(file.exists());
    }
    EXPECT_EQ(MySettings(file, "Settings").getValue("a"), "kept");
}

TEST_F(MySettingsFile, FailedWriteIsReportedAndStaysPending)
{
    // A plain file where the folder should be: nothing can be created below it.
    auto blocker = dir.getChildFile("blocker");
    ASSERT_TRUE(blocker.replaceWithText("x"));
    MySettings s(blocker.getChildFile("Settings.settings"), "Settings");
    s.saveDelay = -1;
    s.setValue("a", "1");
    EXPECT_FALSE(s.Save());
    EXPECT_TRUE(s.NeedsWriting());

    MySettings folderAsFile(dir, "Settings");
    folderAsFile.saveDelay = -1;
    folderAsFile.setValue("a", "1");
    EXPECT_FALSE(folderAsFile.Save());
    EXPECT_FALSE(folderAsFile.SaveToFile(juce::File()));
    EXPECT_FALSE(folderAsFile.WriteXmlFile(blocker.getChildFile("x.settings")));
}

TEST_F(MySettingsFile, ReplacesTheFileWholeAndLeavesNoTemporaryBehind)
{
    WriteRaw("<?xml version=\"1.0\"?><Settings><old>1</old></Settings>");
    MySettings s(file, "Settings");
    s.setValue("new", "2");
    auto files = dir.findChildFiles(juce::File::findFilesAndDirectories, false, "*");
    ASSERT_EQ(files.size(), 1);
    EXPECT_EQ(files[0], file);
    EXPECT_EQ(Bytes(file), header + "<Settings>\r\n  <old>1</old>\r\n  <new>2</new>\r\n</Settings>\r\n");
}

TEST_F(MySettingsFile, ImportAddsAndReplacesExportLeavesStateAlone)
{
    auto other = dir.getChildFile("export.settings");
    MySettings s(file, "Settings");
    s.saveDelay = -1;
    s.setValue("kept", "1");
    s.setValue("replaced", "old");
    s.doNotSave = true;
    ASSERT_TRUE(s.SaveToFile(other));   // ignores doNotSave
    EXPECT_TRUE(s.NeedsWriting());      // and leaves the own file pending

    ASSERT_TRUE(other.replaceWithText("<Settings><replaced>new</replaced><added>3</added></Settings>"));
    EXPECT_TRUE(s.LoadFromFile(other));
    EXPECT_EQ(s.getValue("kept"), "1");
    EXPECT_EQ(s.getValue("replaced"), "new");
    EXPECT_EQ(s.getValue("added"), "3");

    ASSERT_TRUE(other.replaceWithText("<Obj3D><kept>2</kept></Obj3D>"));
    EXPECT_FALSE(s.LoadFromFile(other));
    EXPECT_EQ(s.getValue("kept"), "1");
    EXPECT_FALSE(s.LoadFromFile(dir.getChildFile("missing.settings")));
}

struct KeyCase { const char* key; const char* name; };

class KeyNames : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyNames, EncodeToAnXmlNameAndBack)
{
    auto key = juce::String::fromUTF8(GetParam().key);
    EXPECT_EQ(MySettings::EncodeKey(key), juce::String(GetParam().name));
    EXPECT_EQ(MySettings::DecodeKey(MySettings::EncodeKey(key)), key);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyNames, ::testing::Values(
    // The system's own keys are written unchanged.
    KeyCase{ "motionMaxSpeed", "motionMaxSpeed" },
    KeyCase{ "importCAD_TopOnDelay", "importCAD_TopOnDelay" },
    KeyCase{ "motionKinematics_Delta_arm-length.2", "motionKinematics_Delta_arm-length.2" },
    KeyCase{ "motionKinematics_My Delta_arm length", "motionKinematics_My_x0020_Delta_arm_x0020_length" },
    KeyCase{ "1st", "_x0031_st" },
    KeyCase{ "a:b<c>", "a_x003a_b_x003c_c_x003e_" },
    KeyCase{ "\xc3\xa4", "_x00e4_" },
    KeyCase{ "\xf0\x9f\x94\xa7", "_x1f527_" },
    // A key that already looks like an escape keeps its meaning.
    KeyCase{ "a_x0041_", "a_x005f_x0041_" },
    KeyCase{ "a_xb", "a_xb" },
    // An underscore that becomes an escape with the escape of the next
    // character ("_x42" then ":" read back as "B" and more).
    KeyCase{ "_x42:", "_x005f_x42_x003a_" },
    KeyCase{ "a_x1\xc3\xa4", "a_x005f_x1_x00e4_" }));

TEST_F(MySettingsFile, AnyKeyLeavesTheFileReadable)
{
    const char* keys[] = { "motionKinematics_My Delta_arm length", "1st", "a&b", "x/y", "_x0020_", "plain" };
    {
        MySettings s(file, "Settings");
        s.saveDelay = -1;
        for (auto* k : keys)
            s.setValue(k, juce::String("v:") + k);
        ASSERT_TRUE(s.Save());
    }
    EXPECT_NE(juce::parseXML(file), nullptr);
    MySettings back(file, "Settings");
    ASSERT_TRUE(back.loadedOk);
    for (auto* k : keys)
        EXPECT_EQ(back.getValue(k), juce::String("v:") + k) << k;
}
}
