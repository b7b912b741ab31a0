/*
 * Tests the duplicate finder's cache file and its results view. SaveDupCache writes a header and
 * groups as text lines, and ReadDupCache gives groups back only when the drive, minimum size and
 * signature all match and the lines are well formed; many damaged files must yield no groups at
 * all. Signature tests check how file references are sampled and which inputs change
 * ComputeDupCacheSignature. The view tests load three groups into DuplicateFindView through
 * SetResults, then exercise selection, scroll bars, hit testing and worker file slots on that
 * state.
 */
#include <gtest/gtest.h>

#include "dup_test_support.h"
#include "duplicates/Duplicates.h"

namespace {

// Every file gets the group's own size, so totalBytes is size times the file count: 5000 with
// three paths gives 15000, as the round trip checks.
DupGroup Group(int64_t size, const std::wstring& key, std::vector<std::wstring> paths) {
    DupGroup g{size, key, {}, 0};
    for (auto& p : paths) g.files.push_back({p, size, 0});
    g.totalBytes = DupGroupTotalBytes(g);
    return g;
}

class DupCacheFileTest : public ::testing::Test {
protected:
    // Each test gets a fresh scratch folder, so a cache left by an earlier test is never read.
    void SetUp() override { path_ = testfx::MakeScratchDir(L"dupcache") + L"\\D.dup"; }
    std::wstring path_;
};

TEST_F(DupCacheFileTest, RoundTripAndExactBytes) {
    const std::wstring hash(64, L'c');
    std::vector<DupGroup> groups = {Group(2048, L"size-only:.jpg", {L"D:\\a.jpg", L"D:\\b b .jpg"}),
                                    Group(5000, hash, {L"D:\\x\\\u00e9t\u00e9", L"D:\\y", L"D:\\z"})};
    ASSERT_TRUE(SaveDupCache(path_, L'D', 1024, 77, groups));
    // The header lines (magic, drive, minimum, signature) end with "---". Each group then has a
    // size line, a hash line and one path per line, and is closed by its own "---".
    EXPECT_EQ(testfx::ReadFileBytes(path_).substr(0, 103),
              "DUPCACHE1\ndrive=D\nmin=1024\nsig=77\n---\nsize=2048\nhash=size-only:.jpg\nD:\\a.jpg\nD:\\b b .jpg\n---\n"
              "size=5000\n");
    std::vector<DupGroup> back;
    // Read back with exactly the drive, minimum and signature used when saving.
    ASSERT_TRUE(ReadDupCache(path_, L'D', 1024, 77, &back));
    ASSERT_EQ(back.size(), 2u);
    EXPECT_EQ(back[1].key, hash);
    EXPECT_EQ(back[1].files[0].path, L"D:\\x\\\u00e9t\u00e9");
    EXPECT_EQ(back[0].files[1].path, L"D:\\b b .jpg");  // trailing blanks of a path are kept
    EXPECT_EQ(back[1].totalBytes, 15000);
    EXPECT_EQ(back[1].files[2].size, 5000);
    // Another drive, minimum or signature: not this scan's cache.
    EXPECT_FALSE(ReadDupCache(path_, L'E', 1024, 77, &back));
    EXPECT_FALSE(ReadDupCache(path_, L'D', 1, 77, &back));
    EXPECT_FALSE(ReadDupCache(path_, L'D', 1024, 78, &back));
    // back held two groups before these reads, so each refused read must also clear its output.
    EXPECT_TRUE(back.empty());
    // A scan without groups writes the header alone.
    ASSERT_TRUE(SaveDupCache(path_, L'*', 1024, 5, {}));
    EXPECT_EQ(testfx::ReadFileBytes(path_), "DUPCACHE1\ndrive=*\nmin=1024\nsig=5\n---\n");
    EXPECT_TRUE(ReadDupCache(path_, L'*', 1024, 5, &back));
    EXPECT_TRUE(back.empty());
}

TEST_F(DupCacheFileTest, DamagedFilesMakeNoGroups) {
    const std::string head = "DUPCACHE1\ndrive=D\nmin=1024\nsig=9\n---\n";
    const std::string h(64, 'e');
    const std::string body = "size=4096\nhash=" + h + "\nD:\\p1\nD:\\p2\n---\n";
    // Each case gives the file bytes, whether ReadDupCache accepts them, and how many groups it
    // returns. A group left with one file is dropped while the file still loads, and a path before
    // any size line is skipped.
    struct Case {
        const char* name;
        std::string bytes;
        bool loads;
        size_t groups;
    } cases[] = {
        {"whole", head + body, true, 1},
        {"crlf", "DUPCACHE1\r\ndrive=D\r\nmin=1024\r\nsig=9\r\n---\r\nsize=4096\r\nhash=" + h + "\r\nD:\\p1\r\nD:\\p2\r\n---\r\n",
         true, 1},
        {"one file group dropped", head + "size=4096\nhash=" + h + "\nD:\\p1\n---\n", true, 0},
        {"path before any size", head + "D:\\stray\n" + body, true, 1},
        {"cut inside a path", (head + body).substr(0, head.size() + body.size() - 7), false, 0},
        {"last line end missing", (head + body).substr(0, head.size() + body.size() - 1), false, 0},
        {"hash cut short", head + "size=4096\nhash=" + h.substr(0, 40) + "\nD:\\p1\nD:\\p2\n---\n", false, 0},
        {"hash missing", head + "size=4096\nD:\\p1\nD:\\p2\n---\n", false, 0},
        {"empty drive line", "DUPCACHE1\ndrive=\nmin=1024\nsig=9\n---\n" + body, false, 0},
        {"header cut", "DUPCACHE1\ndrive=D\nmin=1024\n", false, 0},
        {"size below minimum", head + "size=10\nhash=" + h + "\nD:\\p1\nD:\\p2\n---\n", false, 0},
        {"negative size", head + "size=-4096\nhash=" + h + "\nD:\\p1\nD:\\p2\n---\n", false, 0},
        {"size above 2^62", head + "size=4611686018427387905\nhash=" + h + "\nD:\\p1\nD:\\p2\n---\n", false, 0},
        {"size beyond 64 bits", head + "size=99999999999999999999\nhash=" + h + "\nD:\\p1\nD:\\p2\n---\n", false, 0},
        {"size not a number", head + "size=4096k\nhash=" + h + "\nD:\\p1\nD:\\p2\n---\n", false, 0},
        {"path listed twice", head + "size=4096\nhash=" + h + "\nD:\\p1\nD:\\p2\nD:\\p1\n---\n", false, 0},
        {"path twice in other case", head + "size=4096\nhash=" + h + "\nD:\\dir\\p1\nd:\\DIR\\P1\n---\n", false, 0},
        {"same name in two groups", head + body + body, true, 2},
        {"wrong magic", "DUPCACHE2\n" + head.substr(10) + body, false, 0},
        // Paths that a scan of drive D never wrote: the whole cache is refused (a scan runs anew).
        {"path on another drive", head + "size=4096\nhash=" + h + "\nD:\\p1\nC:\\Windows\\x.dll\n---\n", false, 0},
        {"path that climbs out", head + "size=4096\nhash=" + h + "\nD:\\p1\nD:\\a\\..\\..\\x\n---\n", false, 0},
        {"relative path", head + "size=4096\nhash=" + h + "\nD:\\p1\np2\n---\n", false, 0},
        {"stream of a file", head + "size=4096\nhash=" + h + "\nD:\\p1\nD:\\p1:hidden\n---\n", false, 0},
        // A NUL byte inside a path line: that line is damaged, and glued to the next one it would
        // name a file the cache never held.
        {"NUL inside a path", head + "size=4096\nhash=" + h + "\nD:\\p1\nD:\\Users\\me\\Documents\\report-" +
                                  std::string(1, '\0') + "junk\nfinal.docx\n---\n",
         false, 0},
    };
    // Every case overwrites the same file and reads it with drive D, minimum 1024 and signature 9,
    // matching head.
    for (const Case& c : cases) {
        ASSERT_TRUE(testfx::WriteFileBytes(path_, c.bytes));
        std::vector<DupGroup> groups;
        EXPECT_EQ(ReadDupCache(path_, L'D', 1024, 9, &groups), c.loads) << c.name;
        EXPECT_EQ(groups.size(), c.groups) << c.name;
    }
}

// The largest size a cache may give, many times over: the totals stop at the largest value
// instead of wrapping round to small or negative numbers.
TEST_F(DupCacheFileTest, TotalsOfHugeGroupsDoNotOverflow) {
    const std::string h(64, 'e');
    // 2^62 is the largest size accepted; 2^62 + 1 is refused above. Three files of that size make
    // 3·2^62, past INT64_MAX (2^63 - 1), so the group total must clamp there rather than wrap.
    const std::string group = "size=4611686018427387904\nhash=" + h + "\nD:\\p1\nD:\\p2\nD:\\p3\n---\n";
    ASSERT_TRUE(testfx::WriteFileBytes(path_, "DUPCACHE1\ndrive=D\nmin=1024\nsig=9\n---\n" + group +
                                                 "size=4611686018427387904\nhash=" + std::string(64, 'f') +
                                                 "\nD:\\q1\nD:\\q2\n---\n"));
    std::vector<DupGroup> groups;
    ASSERT_TRUE(ReadDupCache(path_, L'D', 1024, 9, &groups));
    ASSERT_EQ(groups.size(), 2u);
    EXPECT_EQ(groups[0].totalBytes, INT64_MAX);
    DuplicateFindView view;
    // The view's sum of both groups (5·2^62) clamps to INT64_MAX in the same way.
    view.SetResults(std::move(groups), true);
    EXPECT_EQ(view.totalBytes, (uint64_t)INT64_MAX);
    EXPECT_EQ(view.totalFiles, 5u);
    EXPECT_EQ(view.groups[0].files.size(), 3u);  // sorted as the largest all the same
    // INT64_MAX bytes is just under 2^63, and 2^63 / 2^40 = 2^23 = 8388608 TB.
    EXPECT_EQ(DupFormatByteSize((int64_t)view.totalBytes), L"8388608 TB");
}

TEST(DupCacheSignature, SamplesAndSignature) {
    const struct {
        size_t n;
        size_t pairs;
        uint64_t secondRef;
    } cases[] = {{1, 1, 0}, {63, 64, 1}, {64, 65, 1}, {6400, 65, 100}};
    for (const auto& c : cases) {
        std::vector<uint64_t> refs(c.n);
        for (size_t i = 0; i < c.n; ++i) refs[i] = i;
        std::vector<std::pair<uint64_t, uint64_t>> samples;
        DupSampleReferences(refs, L'D', &samples);
        ASSERT_EQ(samples.size(), c.pairs) << c.n;
        if (c.n > 1) {
            EXPECT_EQ(samples[1].first, c.secondRef);
            EXPECT_EQ(samples.back().first, c.n - 1);
        }
        // The first pair carries the drive letter in its second value.
        EXPECT_EQ(samples[0].second, (uint64_t)L'D');
    }
    std::vector<std::pair<uint64_t, uint64_t>> s = {{5, 68}, {9, 68}};
    const uint64_t sig = ComputeDupCacheSignature(L'd', 1024, 2, s, 2);
    // The drive letter's case does not change the signature, while changing the third argument or
    // one sampled reference does.
    EXPECT_EQ(sig, ComputeDupCacheSignature(L'D', 1024, 2, s, 2));
    EXPECT_NE(sig, ComputeDupCacheSignature(L'D', 1024, 1, s, 2));
    EXPECT_NE(sig, ComputeDupCacheSignature(L'D', 1024, 2, {{5, 68}, {10, 68}}, 2));
}

// ---------------------------------------------------------------------------------------------

class DupViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        v.groupListRect = RECT{0, 0, 200, 104};  // two rows of 52
        v.fileListRect = RECT{300, 0, 500, 90};   // three rows of 30
        v.groupRowHeight = 52;
        v.fileRowHeight = 30;
        // Group totals are 20, 4000 and 1000. SetResults puts the 1000-byte group first and the
        // 10-byte group last, and sums to 5020 bytes over 8 files.
        std::vector<DupGroup> g = {Group(10, std::wstring(64, L'a'), {L"s1", L"s2"}),
                                   Group(1000, std::wstring(64, L'b'), {L"b1", L"b2", L"b3", L"b4"}),
                                   Group(500, std::wstring(64, L'c'), {L"m1", L"m2"})};
        v.SetResults(std::move(g), false);
    }
    DuplicateFindView v;
};

TEST_F(DupViewTest, ResultsAreSortedAndSelected) {
    ASSERT_EQ(v.groups.size(), 3u);
    EXPECT_EQ(v.groups[0].files[0].path, L"b1");
    EXPECT_EQ(v.groups[2].files[0].path, L"s1");
    EXPECT_EQ(v.totalBytes, 5020u);
    EXPECT_EQ(v.totalFiles, 8u);
    EXPECT_EQ(v.selectedGroup, 0);
    EXPECT_EQ(v.phase.load(), 7u);
    DuplicateFindView empty;
    empty.SetResults({}, true);
    // With no groups, nothing is selected, yet the results still count as ready.
    EXPECT_EQ(empty.selectedGroup, -1);
    EXPECT_TRUE(empty.resultsReady);
}

TEST_F(DupViewTest, SelectionModel) {
    // b2 is selected with anchor 1. Toggling it off empties the selection and clears the focus,
    // but the anchor stays, so SelectFileRange(3) then takes b2 through b4.
    v.SelectFile(1);
    v.ToggleFileSelection(1);  // the only selected file
    EXPECT_TRUE(v.selectedFiles.empty());
    EXPECT_EQ(v.focusFile, -1);
    EXPECT_EQ(v.anchorFile, 1);
    v.SelectFileRange(3);
    EXPECT_EQ(v.GetSelectedPaths(), (std::vector<std::wstring>{L"b2", L"b3", L"b4"}));
    // After sorting, group 1 is the 500-byte one (m1, m2). Selecting it clears the selection and
    // the anchor.
    v.SelectGroup(1);
    EXPECT_TRUE(v.GetSelectedPaths().empty());
    v.SelectFileRange(1);  // no anchor: just that file
    EXPECT_EQ(v.GetSelectedPaths(), (std::vector<std::wstring>{L"m2"}));
    v.SelectFile(7);  // out of range: unchanged
    EXPECT_EQ(v.anchorFile, 1);
}

TEST_F(DupViewTest, ScrollBarsAndHitTest) {
    v.UpdateScrollbars();
    EXPECT_TRUE(v.groupBarShown);   // 156 > 104 + 2
    EXPECT_TRUE(v.fileBarShown);    // 120 > 92
    v.fileListRect.bottom = 118;    // 120 is within 2 pixels
    v.UpdateScrollbars();
    EXPECT_FALSE(v.fileBarShown);
    // In the group list, y 60 falls in row 60 / 52 = 1. In the file list, y 65 falls in row 65 /
    // 30 = 2. x 195 lies within the group list's right edge at 200 and is reported as kind 2, not
    // as a row.
    DupHit hit = v.HitTest(10, 60);
    EXPECT_EQ(hit.kind, 1);
    EXPECT_EQ(hit.group, 1);
    hit = v.HitTest(310, 65);
    EXPECT_EQ(hit.kind, 3);
    EXPECT_EQ(hit.file, 2);
    EXPECT_EQ(v.HitTest(195, 10).kind, 2);
    // A press on the track below the thumb jumps to the end.
    ASSERT_TRUE(v.BeginScrollbarDrag(195, 103));
    // The largest group scroll is 156 - 104 = 52, the content height minus the list height.
    EXPECT_EQ(v.groupScroll, 52);
    // A positive wheel step moves back up and stops at the top, 0.
    v.OnMouseWheel(10, 10, 5);
    EXPECT_EQ(v.groupScroll, 0);
    // Slots 16 and -1 record nothing, so no oldest worker file is found and age is reset to 0.
    v.SetWorkerFile(16, L"x");
    v.SetWorkerFile(-1, L"x");
    std::wstring p;
    uint32_t age = 9;
    EXPECT_FALSE(v.GetOldestWorkerFile(&p, &age));
    EXPECT_EQ(age, 0u);
}

}  // namespace
