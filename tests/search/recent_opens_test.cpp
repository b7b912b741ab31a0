// recent.ini and the recent-opens list over an in-memory volume.
#include <gtest/gtest.h>

#include <windows.h>

#include "core/Core.h"
#include "search/Search.h"
#include "support/fixture.h"
#include "support/synthetic_volume.h"

namespace {

using testfx::AddSyntheticRecord;

// Each test points the config folder at its own scratch folder, so recent.ini is read and written
// there. The recent list is emptied under g_recentMutex both before and after the test, so no
// entries leak between tests.
class RecentTest : public testing::Test {
protected:
    void SetUp() override {
        dir_ = testfx::MakeScratchDir(L"recent_cfg");
        SetConfigDirOverride(dir_);
        std::lock_guard<std::mutex> lock(g_recentMutex);
        g_recentEntries.clear();
    }
    void TearDown() override {
        SetConfigDirOverride(L"");
        testfx::InstallVolumes({});
        std::lock_guard<std::mutex> lock(g_recentMutex);
        g_recentEntries.clear();
    }
    // Volume C: with C:\Docs (10) and files a.txt .. in it.
    VolumeIndex* InstallDocs(int files) {
        // InstallDocs builds a volume with Docs (frn 10) and files f0.txt, f1.txt, and so on (frn
        // 100 + i) inside Docs. As the tests use it, record index i + 1 is f{i}.txt. The returned
        // pointer stays valid until TearDown installs an empty volume list.
        auto v = testfx::MakeSyntheticVolume(L"C:");
        AddSyntheticRecord(*v, 10, 5, L"Docs", true);
        for (int i = 0; i < files; ++i) AddSyntheticRecord(*v, 100 + i, 10, L"f" + std::to_wstring(i) + L".txt");
        VolumeIndex* raw = v.get();
        std::vector<std::unique_ptr<VolumeIndex>> list;
        list.push_back(std::move(v));
        testfx::InstallVolumes(std::move(list));
        return raw;
    }
    // The paths are copied under the lock, so the assertions run without holding g_recentMutex.
    std::vector<std::wstring> Paths() {
        std::lock_guard<std::mutex> lock(g_recentMutex);
        std::vector<std::wstring> p;
        for (const auto& e : g_recentEntries) p.push_back(e.path);
        return p;
    }
    std::wstring dir_;
};

TEST_F(RecentTest, LoadSkipsDamagedLines) {
    const std::string file =
        "\xEF\xBB\xBF"
        "17\tC:\\a.txt\r\n"
        "no tab here\r\n"
        "\tC:\\leading-tab.txt\r\n"
        "5\t   \r\n"
        "x17\tC:\\x.txt\r\n"
        "17junk\tC:\\junk.txt\r\n"
        "99999999999999999999999\tC:\\big.txt\r\n"
        "3\t  C:\\blanks.txt\r\n"
        "4\tC:\\tab\tinside.txt\r\n"
        "\r\n"
        "   \r\n"
        "17\tC:\\a.txt\r\n" +
        std::string(5000, 'z') + "\r\n"
        "8\tC:\\after-long-line.txt";
    ASSERT_TRUE(testfx::WriteFileBytes(GetRecentListPath(), file));
    LoadRecentList();
    std::lock_guard<std::mutex> lock(g_recentMutex);
    struct Want {
        uint64_t tick;
        std::wstring path;
    };
    // Each expected entry is traced from the file. "x17" gives tick 0, and "17junk" keeps its
    // leading 17. The 23-digit tick saturates to UINT64_MAX. The path is kept as written after the
    // first tab, blanks and later tabs included. The duplicate a.txt stays. Lines with no tab, an
    // empty tick or a blank path are dropped, as are the 5000-character line and blank lines.
    const Want want[] = {{17, L"C:\\a.txt"},         {0, L"C:\\x.txt"},         {17, L"C:\\junk.txt"},
                         {UINT64_MAX, L"C:\\big.txt"}, {3, L"  C:\\blanks.txt"}, {4, L"C:\\tab\tinside.txt"},
                         {17, L"C:\\a.txt"},         {8, L"C:\\after-long-line.txt"}};
    ASSERT_EQ(g_recentEntries.size(), std::size(want));
    for (size_t i = 0; i < std::size(want); ++i) {
        EXPECT_EQ(g_recentEntries[i].openedTick, want[i].tick) << i;
        EXPECT_EQ(g_recentEntries[i].path, want[i].path) << i;
        // A loaded entry is not yet tied to any volume row.
        EXPECT_EQ(g_recentEntries[i].item.volume, nullptr);
    }
}

TEST_F(RecentTest, MissingOrBinaryFileNeverCrashes) {
    LoadRecentList();  // no file: the list stays as it is
    EXPECT_TRUE(Paths().empty());
    std::string junk;
    // Since 131 is odd, each run of 256 values of i gives every byte value once. The junk
    // therefore holds CR, LF and NUL bytes, which the loader must split on or filter out.
    for (int i = 0; i < 20000; ++i) junk.push_back(static_cast<char>((i * 131) & 0xFF));
    // Good lines around the junk (about 80 lines, fewer than the list keeps): the junk costs its
    // own lines only, never the lines after it.
    ASSERT_TRUE(testfx::WriteFileBytes(GetRecentListPath(),
                                       "\xEF\xBB\xBF" "5\tC:\\before.txt\r\n" + junk + "\r\n6\tC:\\after.txt\r\n"));
    LoadRecentList();
    const std::vector<std::wstring> paths = Paths();
    ASSERT_GE(paths.size(), 2u);
    EXPECT_EQ(paths.front(), L"C:\\before.txt");
    EXPECT_EQ(paths.back(), L"C:\\after.txt");
    for (const std::wstring& p : paths) {
        EXPECT_FALSE(p.empty());
        EXPECT_EQ(p.find_first_of(L"\r\n"), std::wstring::npos);
        EXPECT_EQ(p.find(L'\0'), std::wstring::npos);
    }
}

// A huge recent.ini (a million lines, about 18 MB): the list takes its first usable lines, as
// many as it keeps, in file order (the newest come first; malformed lines do not count), and the
// next recorded open keeps that many.
TEST_F(RecentTest, HugeFileLoadsItsNewestEntries) {
    // The two malformed leading lines take no slot in the list. Line i carries tick i and path
    // C:\f{i}.
    std::string file = "\xEF\xBB\xBF" "no tab\r\n5\t \r\n";
    for (int i = 0; i < 1000000; ++i) file += std::to_string(i) + "\tC:\\f" + std::to_string(i) + "\r\n";
    ASSERT_TRUE(testfx::WriteFileBytes(GetRecentListPath(), file));
    LoadRecentList();
    {
        std::lock_guard<std::mutex> lock(g_recentMutex);
        ASSERT_EQ(g_recentEntries.size(), kMaxRecentEntries);
        for (size_t i = 0; i < kMaxRecentEntries; ++i) {
            EXPECT_EQ(g_recentEntries[i].openedTick, i);
            EXPECT_EQ(g_recentEntries[i].path, L"C:\\f" + std::to_wstring(i));
        }
    }
    VolumeIndex* v = InstallDocs(1);
    // The new open goes to the front and the list stays at kMaxRecentEntries. The oldest loaded
    // entry drops off, which is why the back is f98 rather than f99.
    RecordRecentOpen(MatchItem{v, 1});
    const std::vector<std::wstring> paths = Paths();
    ASSERT_EQ(paths.size(), kMaxRecentEntries);
    EXPECT_EQ(paths.front(), L"C:\\Docs\\f0.txt");
    EXPECT_EQ(paths.back(), L"C:\\f98");
}

TEST_F(RecentTest, RecordDedupeCapAndSave) {
    VolumeIndex* v = InstallDocs(120);
    {
        std::lock_guard<std::mutex> lock(g_recentMutex);
        // This entry is seeded with a different case and forward slashes. The open of f0.txt must
        // treat it as the same file and replace it.
        g_recentEntries.push_back(RecentEntry{MatchItem{}, 1, L"c:/docs/F0.TXT"});
    }
    RecordRecentOpen(MatchItem{v, 1});  // C:\Docs\f0.txt replaces the entry read from the file
    EXPECT_EQ(Paths(), (std::vector<std::wstring>{L"C:\\Docs\\f0.txt"}));
    RecordRecentOpen(MatchItem{v, 2});
    RecordRecentOpen(MatchItem{v, 1});
    EXPECT_EQ(Paths(), (std::vector<std::wstring>{L"C:\\Docs\\f0.txt", L"C:\\Docs\\f1.txt"}));
    // This records f0 to f100, which is 101 distinct files. The cap of 100 keeps the newest first
    // (f100) and drops f0, so the back is f1.txt.
    for (uint32_t r = 1; r <= 101; ++r) RecordRecentOpen(MatchItem{v, r});
    auto paths = Paths();
    ASSERT_EQ(paths.size(), 100u);
    EXPECT_EQ(paths.front(), L"C:\\Docs\\f100.txt");
    EXPECT_EQ(paths.back(), L"C:\\Docs\\f1.txt");

    // The saved file: BOM, one "tick<TAB>path" line per entry, CR LF.
    std::string saved = testfx::ReadFileBytes(GetRecentListPath());
    ASSERT_GE(saved.size(), 3u);
    EXPECT_EQ(saved.substr(0, 3), "\xEF\xBB\xBF");
    EXPECT_NE(saved.find("\tC:\\Docs\\f100.txt\r\n"), std::string::npos);
    {
        std::lock_guard<std::mutex> lock(g_recentMutex);
        g_recentEntries.clear();
    }
    // Reloading the saved file must give the same paths in the same order, a full round trip.
    LoadRecentList();
    EXPECT_EQ(Paths(), paths);

    EXPECT_TRUE(ClearRecentList());
    EXPECT_TRUE(Paths().empty());
    // After clearing, the file still exists and holds only the BOM.
    EXPECT_EQ(testfx::ReadFileBytes(GetRecentListPath()), "\xEF\xBB\xBF");
}

TEST_F(RecentTest, NothingRecordedForDeadRowsOrBrokenPaths) {
    VolumeIndex* v = InstallDocs(2);
    const uint32_t orphan = AddSyntheticRecord(*v, 500, 777, L"orphan.txt");  // parent not indexed
    // None of these opens may be recorded. The orphan's parent 777 is not indexed, so no path can
    // be built. Index 99 is past the records, record 1 is marked deleted, and the default
    // MatchItem has no volume.
    RecordRecentOpen(MatchItem{v, orphan});
    RecordRecentOpen(MatchItem{v, 99});
    v->records[1].deleted = 1;
    RecordRecentOpen(MatchItem{v, 1});
    RecordRecentOpen(MatchItem{});
    EXPECT_TRUE(Paths().empty());
}

TEST_F(RecentTest, RecentViewResolvesByPathAndNeverShowsAnotherFile) {
    VolumeIndex* v = InstallDocs(3);
    RecordRecentOpen(MatchItem{v, 2});  // f1.txt
    {
        std::lock_guard<std::mutex> lock(g_recentMutex);
        g_recentEntries.push_back(RecentEntry{MatchItem{}, 1, L"C:\\docs\\F2.TXT"});     // from the file
        g_recentEntries.push_back(RecentEntry{MatchItem{}, 1, L"C:\\Docs\\deleted.txt"});  // gone
    }
    // Rows are found by path, ignoring case, so the loaded "C:\docs\F2.TXT" resolves to row 3.
    // deleted.txt resolves to nothing and is left out of the rows.
    auto rows = BuildRecentMatchItems();
    EXPECT_EQ(*rows, (std::vector<MatchItem>{{v, 2}, {v, 3}}));
    EXPECT_EQ(Paths().size(), 3u);  // the unresolved entry stays in the list

    // A rebuild in place gives row 2 to another file and f1.txt a new row.
    AcquireSRWLockExclusive(&v->indexLock);
    v->ResetContents();
    ReleaseSRWLockExclusive(&v->indexLock);
    v->fileSystem = L"FAT32";
    AddSyntheticRecord(*v, 10, 5, L"Docs", true);
    AddSyntheticRecord(*v, 100, 10, L"other.txt");
    AddSyntheticRecord(*v, 101, 10, L"f2.txt");
    AddSyntheticRecord(*v, 102, 10, L"f1.txt");
    rows = BuildRecentMatchItems();
    EXPECT_EQ(*rows, (std::vector<MatchItem>{{v, 3}, {v, 2}}));
}

TEST_F(RecentTest, RenameFollowsEntries) {
    VolumeIndex* v = InstallDocs(2);
    RecordRecentOpen(MatchItem{v, 1});
    {
        std::lock_guard<std::mutex> lock(g_recentMutex);
        g_recentEntries.push_back(RecentEntry{MatchItem{}, 1, L"c:/docs/F0.txt"});
    }
    // With no live item, nothing is renamed.
    UpdateRecentPath(MatchItem{}, L"C:\\Docs\\f0.txt", L"C:\\Docs\\renamed.txt");  // no rename active
    EXPECT_EQ(Paths()[0], L"C:\\Docs\\f0.txt");
    // Every entry equal to the old path, ignoring case and slash direction, is rewritten. Both
    // entries become renamed.txt without being merged, and the change is saved to the file.
    UpdateRecentPath(MatchItem{v, 1}, L"C:\\Docs\\f0.txt", L"C:\\Docs\\renamed.txt");
    EXPECT_EQ(Paths(), (std::vector<std::wstring>{L"C:\\Docs\\renamed.txt", L"C:\\Docs\\renamed.txt"}));
    EXPECT_NE(testfx::ReadFileBytes(GetRecentListPath()).find("renamed.txt"), std::string::npos);
}

}  // namespace
