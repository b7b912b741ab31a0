// Content-search settings files: the extension offer and the ZIP document lists.
#include <gtest/gtest.h>

#include "content/Content.h"
#include "search/QueryParser.h"
#include "core/Core.h"
#include "support/fixture.h"

namespace {

using Exts = std::vector<std::wstring>;

// Each test gets a scratch configuration folder and an empty chosen set. TearDown restores the
// default folder and the empty set, so no test's state reaches the next one.
class ContentSettingsTest : public testing::Test {
protected:
    void SetUp() override {
        SetConfigDirOverride(testfx::MakeScratchDir(L"content_cfg"));
        SetContentSearchExts({});
    }
    void TearDown() override {
        SetConfigDirOverride(L"");
        SetContentSearchExts({});
    }
    static void Write(const std::wstring& path, const std::string& utf8) {
        // The files are written with a UTF-8 byte order mark in front of the given text.
        ASSERT_TRUE(testfx::WriteFileBytes(path, "\xEF\xBB\xBF" + utf8));
    }
    // The lists are loaded, then copied while the shared lock is held, so the copy is never taken
    // mid-update.
    static std::pair<Exts, std::vector<std::string>> ZipLists() {
        LoadContentZipSettings();
        AcquireSRWLockShared(&g_contentZipSettingsLock);
        auto r = std::make_pair(g_contentZipExts, g_contentZipPatterns);
        ReleaseSRWLockShared(&g_contentZipSettingsLock);
        return r;
    }
};

TEST_F(ContentSettingsTest, ExtensionListParsing) {
    // A dot is added where missing, letters are lower-cased, empty items are skipped and "A" is
    // dropped as a repeat of ".a"; first-seen order is kept.
    EXPECT_EQ(ParseExtensionList(L"a, .B,c,,A"), (Exts{L".a", L".b", L".c"}));
    // " . " trims to a lone dot, which is kept.
    EXPECT_EQ(ParseExtensionList(L" . "), (Exts{L"."}));
    EXPECT_EQ(JoinExtensionList({L".a", L".b"}), L".a,.b");
    EXPECT_EQ(DefaultContentSearchExts().size(), 17u);
}

TEST_F(ContentSettingsTest, OfferFileAndActiveSet) {
    // Missing file: the defaults, written back.
    EXPECT_EQ(LoadContentSearchExts(), DefaultContentSearchExts());
    // A missing offer file is written back with the default list.
    EXPECT_NE(testfx::ReadFileBytes(GetContentSearchExtsPath()).find("exts=.txt,.log,.md"), std::string::npos);
    // Only comments: rewritten with the defaults.
    Write(GetContentSearchExtsPath(), "# nothing\r\n#exts=.pdf\r\n");
    EXPECT_EQ(LoadContentSearchExts().size(), 17u);
    // The file has a bare ".txt" line, an "exts=" line and a 3000-character junk line; the first
    // three offered extensions follow file order.
    Write(GetContentSearchExtsPath(), ".txt\r\nexts=.md, .log\r\n" + std::string(3000, 'q') + "\r\n");
    const Exts offer = LoadContentSearchExts();
    ASSERT_GE(offer.size(), 3u);
    EXPECT_EQ(Exts(offer.begin(), offer.begin() + 3), (Exts{L".txt", L".md", L".log"}));

    Write(GetContentSearchExtsPath(), "exts=.txt,.log,.md\r\n");
    // The active set keeps only chosen extensions the offer contains, in the chosen spelling:
    // ".LOG" stays and ".pdf" is dropped.
    SetContentSearchExts({L".LOG", L".pdf"});
    EXPECT_EQ(GetActiveContentSearchExts(), (Exts{L".LOG"}));
    // When none of the chosen extensions is offered, the whole offer is active.
    SetContentSearchExts({L".pdf"});
    EXPECT_EQ(GetActiveContentSearchExts(), (Exts{L".txt", L".log", L".md"}));
    // A content query without its own list searches the active set.
    EXPECT_EQ(ParseContentQuery(L"s:budget").exts, (Exts{L".txt", L".log", L".md"}));
}

TEST_F(ContentSettingsTest, OfferFileKeptWhenOnlyMomentarilyUnreadable) {
    const std::wstring path = GetContentSearchExtsPath();
    Write(path, "exts=.pdf,.rtf\r\n");
    const std::string before = testfx::ReadFileBytes(path);
    {
        // Another program holds the file without sharing it.
        HANDLE held = CreateFileW(path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(held, INVALID_HANDLE_VALUE);
        EXPECT_EQ(LoadContentSearchExts(), DefaultContentSearchExts());  // usable now...
        CloseHandle(held);
    }
    EXPECT_EQ(testfx::ReadFileBytes(path), before);  // ...and the user's list is still there
    EXPECT_EQ(LoadContentSearchExts(), (Exts{L".pdf", L".rtf"}));
    SaveContentSearchExts({L".md"});
    EXPECT_NE(testfx::ReadFileBytes(path).find("exts=.md\r\n"), std::string::npos);
    // After a save, no ".tmp" file is left beside the list.
    EXPECT_EQ(GetFileAttributesW((path + L".tmp").c_str()), INVALID_FILE_ATTRIBUTES);
    // Every letter is lower-cased, not only ASCII ones.
    EXPECT_EQ(ParseExtensionList(L"\u00c4BC, .\u00dcML,\u0416"), (Exts{L".\u00e4bc", L".\u00fcml", L".\u0436"}));
}

// A hand-made offer of any length: its first kMaxContentSearchExts extensions in file order, a
// repeat in any case counted once, whether one a line or all on one comma line; the file stays
// as the user wrote it.
TEST_F(ContentSettingsTest, LongOfferKeepsItsFirstExtensions) {
    std::string lines = "exts=.dup, .x\r\n.DUP\r\n";
    std::string commas = ".dup,.x,.DUP";
    Exts want = {L".dup", L".x"};
    // Each layout lists ".dup", ".x" and a ".DUP" repeat, then 20000 ".eN" items; want keeps the
    // first kMaxContentSearchExts distinct ones.
    for (int i = 0; i < 20000; ++i) {
        const std::string ext = ".e" + std::to_string(i);
        lines += ext + "\r\n";
        commas += "," + ext;
        if (want.size() < kMaxContentSearchExts) want.push_back(L".e" + std::to_wstring(i));
    }
    const std::wstring path = GetContentSearchExtsPath();
    for (const std::string& text : {lines, "exts=" + commas + "\r\n"}) {
        Write(path, text);
        const std::string before = testfx::ReadFileBytes(path);
        const Exts offer = LoadContentSearchExts();
        ASSERT_EQ(offer.size(), kMaxContentSearchExts);
        EXPECT_EQ(offer, want);
        EXPECT_EQ(testfx::ReadFileBytes(path), before);
    }
    // ParseExtensionList applies the same cap and the same de-duplication as the file loader.
    EXPECT_EQ(ParseExtensionList(std::wstring(commas.begin(), commas.end())), want);
}

TEST_F(ContentSettingsTest, ZipSettingsFiles) {
    auto [exts, patterns] = ZipLists();  // both files missing: defaults, files written
    EXPECT_EQ(exts, DefaultZipExtensions());
    EXPECT_EQ(patterns, DefaultZipInnerPatterns());
    EXPECT_NE(testfx::ReadFileBytes(GetContentZipExtsPath()).find("exts=.docx,.pptx"), std::string::npos);
    EXPECT_NE(testfx::ReadFileBytes(GetContentZipPatternsPath()).find("word/document.xml\r\n"), std::string::npos);

    // A user's ZIP extension comes first, followed by all the defaults.
    Write(GetContentZipExtsPath(), "exts=.epub\r\n");
    Write(GetContentZipPatternsPath(), "patterns=Word/*.XML\r\n");
    std::tie(exts, patterns) = ZipLists();
    Exts want = {L".epub"};
    for (auto& d : DefaultZipExtensions()) want.push_back(d);
    EXPECT_EQ(exts, want);
    // Patterns are lower-cased; the last default pattern is "*.xml".
    EXPECT_EQ(patterns.front(), "word/*.xml");
    EXPECT_EQ(patterns.back(), "*.xml");
    EXPECT_EQ(testfx::ReadFileBytes(GetContentZipExtsPath()), "\xEF\xBB\xBF" "exts=.epub\r\n");  // never rewritten

    // Lines without "exts=" are read as items. "Exts=" is not taken as the key, so it becomes the
    // item ".exts=.txt". Unlike ParseExtensionList, repeats are kept here, while "." and empty
    // items are dropped.
    Write(GetContentZipExtsPath(), "# c\r\nDOCX, .Docx ,docx,.,,\r\nExts=.txt\r\n");
    std::tie(exts, patterns) = ZipLists();
    EXPECT_EQ(Exts(exts.begin(), exts.begin() + 4), (Exts{L".docx", L".docx", L".docx", L".exts=.txt"}));
    // ".DOCX" counts as a ZIP document even when the list passed in is empty.
    EXPECT_TRUE(IsZipDocumentExtension(L".DOCX", {}));
    EXPECT_TRUE(IsZipDocumentExtension(L".epub", {L".epub"}));
    EXPECT_FALSE(IsZipDocumentExtension(L".txt", {L".epub"}));

    // Long hand-made lists: the first kMaxContentZipItems items of each file, then the defaults.
    std::string manyExts = "exts=.z0", manyPatterns;
    for (size_t i = 1; i < 20000; ++i) manyExts += ",.z" + std::to_string(i);
    for (size_t i = 0; i < 20000; ++i) manyPatterns += "p" + std::to_string(i) + "/*.xml\r\n";
    Write(GetContentZipExtsPath(), manyExts + "\r\n");
    Write(GetContentZipPatternsPath(), manyPatterns);
    std::tie(exts, patterns) = ZipLists();
    // Each file contributes exactly kMaxContentZipItems items, followed by the full default list.
    ASSERT_EQ(exts.size(), kMaxContentZipItems + DefaultZipExtensions().size());
    ASSERT_EQ(patterns.size(), kMaxContentZipItems + DefaultZipInnerPatterns().size());
    EXPECT_EQ(exts[kMaxContentZipItems - 1], L".z" + std::to_wstring(kMaxContentZipItems - 1));
    EXPECT_EQ(patterns[kMaxContentZipItems - 1], "p" + std::to_string(kMaxContentZipItems - 1) + "/*.xml");
    EXPECT_EQ(Exts(exts.begin() + kMaxContentZipItems, exts.end()), DefaultZipExtensions());
    EXPECT_EQ(std::vector<std::string>(patterns.begin() + kMaxContentZipItems, patterns.end()),
              DefaultZipInnerPatterns());

    // Damaged bytes never crash the reader and the defaults stay in force.
    std::string junk;
    // 9000 bytes in a fixed pattern, with no byte order mark, form the damaged file.
    for (int i = 0; i < 9000; ++i) junk.push_back(static_cast<char>((i * 37 + 11) & 0xFF));
    ASSERT_TRUE(testfx::WriteFileBytes(GetContentZipPatternsPath(), junk));
    std::tie(exts, patterns) = ZipLists();
    // The defaults still end the pattern list.
    EXPECT_EQ(patterns.back(), "*.xml");
}

}  // namespace
