// Deleting, the clipboard file list, the drag data object, the Explorer menu's folder rule and
// the rename checks.
#include <gtest/gtest.h>
#include <windows.h>
#include <shellapi.h>
#include <shlobj.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/Paths.h"
#include "results/FileActions.h"
#include "results/RecycleGuard.h"
#include "search/Search.h"
#include "support/synthetic_volume.h"
#include "support/fixture.h"

namespace {

// ---------------------------------------------------------------------------------------------
// Deleting

struct BoxLog {
    // Each box's text and style are appended in call order, so texts[i] and types[i] belong to the
    // same box.
    std::vector<std::wstring> texts;
    std::vector<UINT> types;
    // Returned only for Yes/No questions; a fresh BoxLog declines, so a test must set IDYES before
    // it expects anything deleted for good.
    int answer = IDNO;
};
// Set in SetUp and cleared in TearDown; RecordingBox dereferences it, so no delete may run outside
// a fixture test.
BoxLog* g_boxes = nullptr;

// The low four bits of the style hold the button set, so MB_YESNO | MB_ICONWARNING | MB_DEFBUTTON2
// still compares equal to MB_YESNO and gets the test's answer; any other box, such as a failure
// notice, gets IDOK.
int RecordingBox(HWND, const std::wstring& text, const std::wstring&, UINT type) {
    g_boxes->texts.push_back(text);
    g_boxes->types.push_back(type);
    return (type & 0xF) == MB_YESNO ? g_boxes->answer : IDOK;
}

// Ways of deleting that a test controls: recycling always fails (as a drive without a trash
// does), the direct way really deletes unless told to lie.
bool g_directLies = false;
// Lets a test prove that nothing went through the direct way before the user said Yes.
int g_directCalls = 0;
// Both recycle ways report failure without touching the path, so DeletePaths sees a recycle that
// cannot happen.
bool FailingShell(const std::wstring&, bool) { return false; }
bool FailingFileOp(const std::wstring&, bool) { return false; }
// When g_directLies is set it reports success and leaves the path in place, which checks that
// DeletePaths looks at the disk rather than at the return value.
bool CountingDirect(const std::wstring& path) {
    ++g_directCalls;
    if (g_directLies) return true;  // says it worked, leaves the file
    return DeletePathDirect(path);
}
// Member order is direct, shell, file operation, the same order the per-case tables build below.
const DeleteMethods kNoRecycleBin{CountingDirect, FailingShell, FailingFileOp};

class FileActionTest : public ::testing::Test {
protected:
    // Each test gets a fresh scratch folder; the configuration folder is moved into it so guard
    // records land under dir_, and the box hook keeps any real dialog from blocking the run.
    void SetUp() override {
        dir_ = testfx::MakeScratchDir(L"tw_delete");
        SetConfigDirOverride(dir_ + L"\\config");
        g_boxes = &boxes_;
        SetFileActionMessageBox(RecordingBox);
        g_directLies = false;
        g_directCalls = 0;
    }
    // Undoes every hook installed by SetUp or by a test, so a later test starts with the default
    // delete ways and configuration folder.
    void TearDown() override {
        SetFileActionMessageBox(nullptr);
        SetDeleteMethods(nullptr);
        SetConfigDirOverride(L"");
        g_boxes = nullptr;
        testfx::RemoveTree(dir_);
    }
    // The records of recycles' second names in the configuration folder (full paths).
    std::vector<std::wstring> GuardRecords() const { return testfx::FilesUnder(dir_ + L"\\config\\recycle-guards"); }
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    std::wstring MakeFile(const std::wstring& name) {
        std::wstring path = dir_ + L"\\" + name;
        EXPECT_TRUE(testfx::WriteFileBytes(path, "data"));
        return path;
    }
    // Any attributes at all mean a name exists there, whether a file or a folder.
    static bool Exists(const std::wstring& p) { return GetFileAttributesW(p.c_str()) != INVALID_FILE_ATTRIBUTES; }
    std::wstring dir_;
    BoxLog boxes_;
};

// Both recycle ways fail: on No nothing is removed and the direct way is never called; on Yes both
// paths are deleted for good with one question covering both.
TEST_F(FileActionTest, RecyclingThatFailsNeverDeletesForGoodWithoutTheUsersWord) {
    SetDeleteMethods(&kNoRecycleBin);
    const std::wstring a = MakeFile(L"a.txt"), b = MakeFile(L"b.txt");
    boxes_.answer = IDNO;
    DeleteOutcome out = DeletePaths({a, b}, true);
    EXPECT_TRUE(Exists(a));
    EXPECT_TRUE(Exists(b));
    EXPECT_TRUE(out.deleted.empty());
    EXPECT_TRUE(out.refused);
    EXPECT_EQ(g_directCalls, 0);
    // The question holds the path count: two paths give the 2 found below.
    ASSERT_EQ(boxes_.types.size(), 1u);  // one question for both, no failure box after No
    EXPECT_EQ(boxes_.types[0] & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2)) << "No must be the default";
    EXPECT_NE(boxes_.texts[0].find(L"2"), std::wstring::npos);

    // A fresh log also resets answer to IDNO, so the answer is set again right after.
    boxes_ = BoxLog{};
    boxes_.answer = IDYES;
    out = DeletePaths({a, b}, true);
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_EQ(out.deleted, (std::vector<std::wstring>{a, b}));
    EXPECT_EQ(out.failed, 0u);
    // A clean permanent delete ends with the question only; failed is zero, so no failure box
    // follows.
    EXPECT_EQ(boxes_.types.size(), 1u);
}

// No SetDeleteMethods here, so the default ways run; the question counts every path handed in,
// missing ones too.
TEST_F(FileActionTest, PermanentDeletionAsksFirstAndCountsOnlyWhatIsGone) {
    const std::wstring a = MakeFile(L"a.txt"), b = MakeFile(L"b.txt");
    const std::wstring missing = dir_ + L"\\missing.txt";
    boxes_.answer = IDNO;
    DeleteOutcome out = DeletePaths({a, b, missing}, false);
    EXPECT_TRUE(out.refused);
    EXPECT_TRUE(Exists(a));
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_NE(boxes_.texts[0].find(L"3"), std::wstring::npos);

    boxes_ = BoxLog{};
    boxes_.answer = IDYES;
    out = DeletePaths({a, b, missing}, false);
    // Only what existed and is now gone counts: a and b are deleted, missing.txt adds to failed,
    // and the second box reports that 1.
    EXPECT_EQ(out.deleted, (std::vector<std::wstring>{a, b}));
    EXPECT_EQ(out.failed, 1u);
    ASSERT_EQ(boxes_.texts.size(), 2u);  // the question, then the failure box with the count 1
    EXPECT_NE(boxes_.texts[1].find(L"1"), std::wstring::npos);

    // A way that reports success but leaves the file is not believed.
    SetDeleteMethods(&kNoRecycleBin);
    // CountingDirect now claims success but leaves c.txt, and DeletePaths still reports it as
    // failed.
    g_directLies = true;
    const std::wstring c = MakeFile(L"c.txt");
    boxes_ = BoxLog{};
    boxes_.answer = IDYES;
    out = DeletePaths({c}, false);
    EXPECT_TRUE(Exists(c));
    EXPECT_TRUE(out.deleted.empty());
    EXPECT_EQ(out.failed, 1u);
}

// Shells that a recycle can meet: one that deletes for good what it was told to recycle (the
// shell does that where the bin cannot take a path), one that takes the path into a bin on the
// same drive (a rename: the file keeps its identity), one that deletes for good and then finds a
// new file at the path (another program wrote one meanwhile), one that reports success and does
// nothing. The shell object is not available, as under Wine.
std::wstring g_bin;
// Reset per case; ShellRecycling uses it as the name in the bin, so the first call in a case moves
// the path to g_bin\1.
int g_shellCalls = 0;
// Clears read-only first so a protected file goes too, then tries both folder and file removal
// because the path may be either; every failure is ignored and success is always claimed.
bool ShellDeletingForGood(const std::wstring& path, bool) {
    ++g_shellCalls;
    SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    testfx::RemoveTree(path);
    RemoveDirectoryW(path.c_str());
    DeleteFileW(path.c_str());
    return true;
}
// Flags 0 allow no replacement and no copy to another volume, so this is a plain rename inside the
// scratch drive and the item keeps its attributes and identity.
bool ShellRecycling(const std::wstring& path, bool) {
    ++g_shellCalls;
    return MoveFileExW(path.c_str(), (g_bin + L"\\" + std::to_wstring(g_shellCalls)).c_str(), 0) != FALSE;
}
// Counts one shell call through ShellDeletingForGood, then another file takes the path with the
// bytes "new".
bool ShellDeletingThenNewFile(const std::wstring& path, bool recycle) {
    ShellDeletingForGood(path, recycle);
    return testfx::WriteFileBytes(path, "new");
}
// Claims success and leaves the path untouched, so only a check of the disk can tell.
bool ShellDoingNothing(const std::wstring&, bool) {
    ++g_shellCalls;
    return true;
}
// With this error the cases below still reach the shell once (shellCalls 1).
bool NoFileOperation(const std::wstring&, bool) {
    SetLastError(ERROR_NOT_SUPPORTED);
    return false;
}
// With this error the cases below never reach the shell (shellCalls 0).
bool FileOperationRefusing(const std::wstring&, bool) {  // its sink refused a delete for good
    SetLastError(ERROR_CANCELLED);
    return false;
}

// Every name in a folder tree, relative, with the bytes of each file.
std::vector<std::pair<std::wstring, std::string>> TreeContents(const std::wstring& root, const std::wstring& rel = L"") {
    // Returns an empty list when the root is missing, so an empty result also means the folder is
    // gone.
    std::vector<std::pair<std::wstring, std::string>> out;
    WIN32_FIND_DATAW data;
    HANDLE find = FindFirstFileW((root + rel + L"\\*").c_str(), &data);
    if (find == INVALID_HANDLE_VALUE) return out;
    do {
        const std::wstring name = data.cFileName;
        // Skipping the self and parent entries keeps the recursion from looping forever.
        if (name == L"." || name == L"..") continue;
        if (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // Folders end with a backslash and empty bytes, which tells them from a file of the
            // same name and sorts each folder just before its contents.
            out.emplace_back(rel + L"\\" + name + L"\\", "");
            for (auto& e : TreeContents(root, rel + L"\\" + name)) out.push_back(std::move(e));
        } else {
            out.emplace_back(rel + L"\\" + name, testfx::ReadFileBytes(root + rel + L"\\" + name));
        }
    } while (FindNextFileW(find, &data));
    FindClose(find);
    // Sorted so that before and after snapshots compare equal whatever order the file system lists
    // names in.
    std::sort(out.begin(), out.end());
    return out;
}

// Makes WORK and in it what a delete is tried on: "doc.txt" (the only copy), or "folder" with
// a file, a sub folder holding one and, when asked, an empty folder. PATH is set to it.
void MakeItemToDelete(const std::wstring& work, bool folder, bool emptySubfolder, std::wstring& path) {
    // ASSERT inside a void helper only leaves the helper, which is why the callers wrap it in
    // ASSERT_NO_FATAL_FAILURE.
    ASSERT_TRUE(CreateDirectoryW(work.c_str(), nullptr));
    if (!folder) {
        path = work + L"\\doc.txt";
        ASSERT_TRUE(testfx::WriteFileBytes(path, "only copy"));
        return;
    }
    path = work + L"\\folder";
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr));
    // When emptySubfolder is false the short-circuit skips creating the folder and the assertion
    // passes.
    ASSERT_TRUE(!emptySubfolder || CreateDirectoryW((path + L"\\empty").c_str(), nullptr));
    ASSERT_TRUE(CreateDirectoryW((path + L"\\sub").c_str(), nullptr));
    ASSERT_TRUE(testfx::WriteFileBytes(path + L"\\top.txt", "top"));
    ASSERT_TRUE(testfx::WriteFileBytes(path + L"\\sub\\deep.txt", "deep"));
}

// Each shell behaviour is met with the user answering No: what reached the bin is reported deleted
// with no question; anything else must come back exactly as it was, and a later Yes then deletes
// it for good.
TEST_F(FileActionTest, RecycleNeverLosesWhatTheShellDeletesForGood) {
    g_bin = dir_ + L"\\bin";
    ASSERT_TRUE(CreateDirectoryW(g_bin.c_str(), nullptr));
    const std::wstring work = dir_ + L"\\work";
    struct Case {
        const char* name;
        bool (*shell)(const std::wstring&, bool);
        bool (*fileOperation)(const std::wstring&, bool);
        bool folder;
        bool readOnly;
        bool taken;  // the path went into the bin; otherwise it stays and the question follows
        // Expected shell calls for the first DeletePaths call of the case.
        int shellCalls;
    };
    // For example "file recycled": ShellRecycling moves doc.txt to g_bin\1, taken is true, so
    // out.deleted is {path}, no box appears and work ends up empty.
    const Case cases[] = {
        {"file deleted for good", ShellDeletingForGood, NoFileOperation, false, false, false, 1},
        {"read-only file deleted for good", ShellDeletingForGood, NoFileOperation, false, true, false, 1},
        {"folder deleted for good", ShellDeletingForGood, NoFileOperation, true, false, false, 1},
        {"file recycled", ShellRecycling, NoFileOperation, false, false, true, 1},
        {"read-only file recycled", ShellRecycling, NoFileOperation, false, true, true, 1},
        {"folder recycled", ShellRecycling, NoFileOperation, true, false, true, 1},
        {"shell says yes, does nothing", ShellDoingNothing, NoFileOperation, false, false, false, 1},
        {"the shell object's sink refused", ShellDeletingForGood, FileOperationRefusing, false, false, false, 0},
        {"folder: the shell object's sink refused", ShellDeletingForGood, FileOperationRefusing, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring path;
        ASSERT_NO_FATAL_FAILURE(MakeItemToDelete(work, c.folder, true, path));
        // Read-only is applied only to file cases; for folders or readOnly false the short-circuit
        // skips it.
        ASSERT_TRUE(c.folder || !c.readOnly || SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_READONLY));
        // Names and bytes only; attributes are not part of the snapshot.
        const auto before = TreeContents(work);
        // A local table, so it is unset at the end of each pass before it goes out of scope.
        const DeleteMethods methods{CountingDirect, c.shell, c.fileOperation};
        SetDeleteMethods(&methods);
        g_shellCalls = 0;
        g_directCalls = 0;
        boxes_ = BoxLog{};
        boxes_.answer = IDNO;

        DeleteOutcome out = DeletePaths({path}, true);
        EXPECT_EQ(g_shellCalls, c.shellCalls);
        // In recycle mode the direct way is never used before the user has answered.
        EXPECT_EQ(g_directCalls, 0);
        if (c.taken) {
            EXPECT_EQ(out.deleted, std::vector<std::wstring>{path});
            EXPECT_TRUE(boxes_.texts.empty());
            // An empty work folder shows that the guard's second name did not outlive the recycle.
            EXPECT_TRUE(TreeContents(work).empty()) << "a guard name was left behind";
            // g_shellCalls was reset to 0, so the single ShellRecycling call used the name 1.
            const std::wstring inBin = g_bin + L"\\1";
            EXPECT_EQ(testfx::ReadFileBytes(c.folder ? inBin + L"\\sub\\deep.txt" : inBin),
                      c.folder ? "deep" : "only copy");
            if (c.readOnly) {
                EXPECT_TRUE(GetFileAttributesW(inBin.c_str()) & FILE_ATTRIBUTE_READONLY);
            }
            // Read-only is cleared first so the cleanup can remove the moved file.
            SetFileAttributesW(inBin.c_str(), FILE_ATTRIBUTE_NORMAL);
            testfx::RemoveTree(inBin);
            RemoveDirectoryW(inBin.c_str());
            DeleteFileW(inBin.c_str());
        } else {
            EXPECT_TRUE(out.deleted.empty());
            EXPECT_TRUE(out.refused);
            EXPECT_EQ(TreeContents(work), before) << "the path is back as it was, and nothing else is there";
            ASSERT_EQ(boxes_.texts.size(), 1u);
            // The one box is the question offering a delete for good after the failed recycle.
            EXPECT_NE(boxes_.texts[0].find(L"could not be moved to the Recycle Bin"), std::wstring::npos);
            // Yes deletes it for good.
            boxes_ = BoxLog{};
            boxes_.answer = IDYES;
            out = DeletePaths({path}, true);
            EXPECT_EQ(out.deleted, std::vector<std::wstring>{path});
            EXPECT_TRUE(TreeContents(work).empty());
        }
        // The guard's record under the configuration folder must be gone in every case.
        EXPECT_TRUE(GuardRecords().empty()) << "a record of the second names was left behind";
        SetDeleteMethods(nullptr);
        testfx::RemoveTree(work);
        ASSERT_TRUE(RemoveDirectoryW(work.c_str()));
    }

    // A folder too large to guard is not handed to the shell at all.
    {
        // The loop writes files 0 to kMaxEntries inclusive, one more than the guard takes.
        ASSERT_TRUE(CreateDirectoryW(work.c_str(), nullptr));
        const std::wstring big = work + L"\\big";
        ASSERT_TRUE(CreateDirectoryW(big.c_str(), nullptr));
        for (size_t i = 0; i <= RecycleGuard::kMaxEntries; ++i)
            ASSERT_TRUE(testfx::WriteFileBytes(big + L"\\" + std::to_wstring(i), "x"));
        const DeleteMethods methods{CountingDirect, ShellDeletingForGood, NoFileOperation};
        SetDeleteMethods(&methods);
        g_shellCalls = 0;
        boxes_ = BoxLog{};
        boxes_.answer = IDNO;
        EXPECT_TRUE(DeletePaths({big}, true).refused);
        EXPECT_EQ(g_shellCalls, 0);
        // kMaxEntries + 1 files plus the folder's own entry, so the folder is left whole.
        EXPECT_EQ(TreeContents(work).size(), RecycleGuard::kMaxEntries + 2);
        testfx::RemoveTree(work);
        ASSERT_TRUE(RemoveDirectoryW(work.c_str()));
    }

    // The shell deleted the file for good and another program put a new file at its path
    // meanwhile: the new file stays, the old bytes are kept beside it.
    ASSERT_TRUE(CreateDirectoryW(work.c_str(), nullptr));
    const std::wstring path = work + L"\\doc.txt";
    ASSERT_TRUE(testfx::WriteFileBytes(path, "only copy"));
    const DeleteMethods methods{CountingDirect, ShellDeletingThenNewFile, NoFileOperation};
    SetDeleteMethods(&methods);
    boxes_ = BoxLog{};
    boxes_.answer = IDNO;
    // The shell call removes doc.txt and then "new" is written at the same path before DeletePaths
    // checks it.
    DeleteOutcome out = DeletePaths({path}, true);
    EXPECT_TRUE(out.deleted.empty());
    EXPECT_EQ(testfx::ReadFileBytes(path), "new");
    // Sorted, so left[0] is the new doc.txt and left[1] the kept copy, whose name has doc.txt as
    // its prefix.
    const auto left = TreeContents(work);
    ASSERT_EQ(left.size(), 2u);
    // rfind at position 0 is a starts-with test; the name is narrowed only to print it on failure.
    EXPECT_EQ(left[1].first.rfind(L"\\doc.txt.kept-", 0), 0u) << std::string(left[1].first.begin(), left[1].first.end());
    EXPECT_EQ(left[1].second, "only copy");
}

// A program killed in the middle of a recycle leaves its second names and their record behind:
// the next start (FinishAbandoned) puts back what only the guard still holds, removes the rest
// and the record, and leaves alone the guards of a program that still runs and every record it
// cannot act on safely.
TEST_F(FileActionTest, ARecycleCutShortIsFinishedByTheNextStart) {
    // Same bin as the recycle test; ShellRecycling moves into it.
    g_bin = dir_ + L"\\bin";
    ASSERT_TRUE(CreateDirectoryW(g_bin.c_str(), nullptr));
    const std::wstring work = dir_ + L"\\work";
    const std::wstring records = dir_ + L"\\config\\recycle-guards";
    // The guard as a killed program leaves it: never finished, its record from another process.
    auto guardThenDie = [&](const std::wstring& path) {
        auto* guard = new RecycleGuard;  // never deleted, as the killed program never finished it
        EXPECT_TRUE(guard->Guard(path));
        const std::vector<std::wstring> names = GuardRecords();
        EXPECT_EQ(names.size(), 1u) << "the record is written with the guard";
        // Stops before names[0] is read when the record count is wrong.
        if (names.size() != 1) return;
        const std::wstring& file = names[0];
        std::string text = testfx::ReadFileBytes(file);
        const size_t at = text.find("started=");
        ASSERT_NE(at, std::string::npos);
        // Replaces everything from "started=" up to the newline; with no newline, npos minus at
        // makes replace take the rest of the text.
        text.replace(at, text.find('\n', at) - at, "started=1");  // the id now belongs to another process
        ASSERT_TRUE(testfx::WriteFileBytes(file, text));
    };
    // What happened between the guard and the crash: no shell call, a recycle, a delete for good,
    // or a delete for good followed by a new file at the path.
    enum class Then { Nothing, Recycled, DeletedForGood, PathTakenAgain };
    struct Case {
        const char* name;
        bool folder;
        Then then;
    };
    const Case cases[] = {
        {"file: killed before the shell call", false, Then::Nothing},
        {"file: killed after the recycle", false, Then::Recycled},
        {"file: killed after a delete for good", false, Then::DeletedForGood},
        {"file: deleted for good, the path taken again", false, Then::PathTakenAgain},
        {"folder: killed while the mirror was made", true, Then::Nothing},
        {"folder: killed after the recycle", true, Then::Recycled},
        {"folder: killed after a delete for good", true, Then::DeletedForGood},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::wstring path;
        ASSERT_NO_FATAL_FAILURE(MakeItemToDelete(work, c.folder, false, path));
        const auto before = TreeContents(work);
        guardThenDie(path);
        // Removing one file from the mirror leaves it incomplete, and the original must still come
        // back whole.
        if (c.folder && c.then == Then::Nothing) {
            // Cut short while the mirror was filled: one of its names was never made.
            std::wstring mirror;
            for (const auto& e : TreeContents(work))
                if (e.first.find(L"\\.~tw-recycle-dir-") == 0 && mirror.empty()) mirror = work + e.first;
            ASSERT_FALSE(mirror.empty());
            ASSERT_TRUE(DeleteFileW((mirror + L"sub\\deep.txt").c_str()));
        }
        g_shellCalls = 0;
        // Nothing maps to no shell call, which the short-circuit on the next line allows.
        bool (*shell)(const std::wstring&, bool) = c.then == Then::Recycled         ? ShellRecycling
                                                   : c.then == Then::DeletedForGood ? ShellDeletingForGood
                                                   : c.then == Then::PathTakenAgain ? ShellDeletingThenNewFile
                                                                                    : nullptr;
        ASSERT_TRUE(!shell || shell(path, true));

        // One abandoned record per case, finished and removed.
        EXPECT_EQ(RecycleGuard::FinishAbandoned(), 1u);
        EXPECT_TRUE(GuardRecords().empty());
        const auto after = TreeContents(work);
        if (c.then == Then::Recycled) {
            EXPECT_TRUE(after.empty()) << "a second name of what went to the bin is left";
            // g_shellCalls was reset just above, so the recycled item is g_bin\1.
            const std::wstring inBin = g_bin + L"\\1";
            EXPECT_EQ(testfx::ReadFileBytes(c.folder ? inBin + L"\\sub\\deep.txt" : inBin), c.folder ? "deep" : "only copy");
            testfx::RemoveTree(inBin);
            RemoveDirectoryW(inBin.c_str());
            DeleteFileW(inBin.c_str());
        } else if (c.then == Then::PathTakenAgain) {
            // The file written after the delete stays at the path and the guard's copy sits beside
            // it under a kept- name.
            ASSERT_EQ(after.size(), 2u);
            EXPECT_EQ(after[0].second, "new");
            EXPECT_EQ(after[1].first.rfind(L"\\doc.txt.kept-", 0), 0u);
            EXPECT_EQ(after[1].second, "only copy");
        } else {
            EXPECT_EQ(after, before) << "the path is back as it was, and nothing else is there";
        }
        testfx::RemoveTree(work);
        ASSERT_TRUE(RemoveDirectoryW(work.c_str()));
    }

    // The guard of a program that still runs is its own: left alone until it has ended.
    ASSERT_TRUE(CreateDirectoryW(work.c_str(), nullptr));
    const std::wstring path = work + L"\\doc.txt";
    ASSERT_TRUE(testfx::WriteFileBytes(path, "only copy"));
    {
        // Guarded by this same live process: FinishAbandoned must leave it, and the path plus one
        // more name stay until the guard ends at the closing brace.
        RecycleGuard running;
        ASSERT_TRUE(running.Guard(path));
        EXPECT_EQ(RecycleGuard::FinishAbandoned(), 0u);
        EXPECT_EQ(TreeContents(work).size(), 2u);
        EXPECT_EQ(GuardRecords().size(), 1u);
    }
    // The guard's end removed its extra name and its record.
    EXPECT_EQ(TreeContents(work).size(), 1u);
    EXPECT_TRUE(GuardRecords().empty());

    // Records that cannot be acted on safely are dropped and touch nothing; one whose drive is
    // not there now waits for a later start. A victim with a second name stands where a damaged
    // record points.
    const std::wstring victim = work + L"\\victim.txt";
    ASSERT_TRUE(testfx::WriteFileBytes(victim, "keep me"));
    // A hard link gives victim.txt a second name; with doc.txt that makes the three entries
    // checked after each case.
    ASSERT_TRUE(CreateHardLinkW((work + L"\\victim-link.txt").c_str(), victim.c_str(), nullptr));
    const std::string pid = std::to_string(GetCurrentProcessId());
    // Each wide character is cast to char, enough for the plain paths of this test.
    const auto narrow = [](const std::wstring& w) { return std::string(w.begin(), w.end()); };
    // A well-formed record; the other cases are variations of it.
    const std::string ok = "pid=" + pid + "\nstarted=1\npath=" + narrow(path) + "\nguard=" + narrow(work) +
                           "\\.~tw-recycle-" + pid + "-7\nfolder=0\nattributes=32\nend=1\n";
    struct Bad {
        const char* name;
        std::string text;
        // Whether the record is still on disk after FinishAbandoned.
        bool kept;
    };
    // Cut short drops the end line; guard elsewhere points at the victim itself; the other process
    // and folder below cases name a guard whose process id or place does not match; only the
    // missing drive is kept for a later start.
    const Bad bad[] = {
        {"binary", std::string("\x01\x02\x00\xff\xfe garbage", 13), false},
        {"cut short", ok.substr(0, ok.find("end=1")), false},
        {"guard elsewhere", "pid=" + pid + "\nstarted=1\npath=" + narrow(path) + "\nguard=" + narrow(victim) +
                                "\nfolder=0\nattributes=32\nend=1\n", false},
        {"guard of another process", "pid=" + pid + "\nstarted=1\npath=" + narrow(path) + "\nguard=" + narrow(work) +
                                         "\\.~tw-recycle-99999-7\nfolder=0\nattributes=32\nend=1\n", false},
        {"guard in a folder below", "pid=" + pid + "\nstarted=1\npath=" + narrow(path) + "\nguard=" + narrow(work) +
                                        "\\sub\\.~tw-recycle-" + pid + "-7\nfolder=0\nattributes=32\nend=1\n", false},
        {"missing drive", "pid=" + pid + "\nstarted=1\npath=Q:\\x\\doc.txt\nguard=Q:\\x\\.~tw-recycle-" + pid +
                              "-7\nfolder=0\nattributes=32\nend=1\n", true},
    };
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.name);
        // Every case writes the same record name, so each replaces the last.
        const std::wstring file = records + L"\\recycle-" + std::wstring(pid.begin(), pid.end()) + L"-7.txt";
        ASSERT_TRUE(testfx::WriteFileBytes(file, b.text));
        EXPECT_EQ(RecycleGuard::FinishAbandoned(), 0u);
        EXPECT_EQ(GuardRecords().size(), b.kept ? 1u : 0u);
        EXPECT_EQ(testfx::ReadFileBytes(victim), "keep me");
        // Nothing was created or removed in work: doc.txt, victim.txt and the link.
        EXPECT_EQ(TreeContents(work).size(), 3u);
        // Removes the record so the next case starts alone, including the missing-drive one that
        // FinishAbandoned kept.
        DeleteFileW(file.c_str());
    }
}

// A failed direct delete leaves the item's attributes as they were; read-only alone does not stop
// a delete.
TEST_F(FileActionTest, DirectDeleteKeepsTheProtectionOfWhatItCouldNotDelete) {
    const std::wstring folder = dir_ + L"\\full";
    ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
    ASSERT_TRUE(testfx::WriteFileBytes(folder + L"\\inside.txt", "x"));
    ASSERT_TRUE(SetFileAttributesW(folder.c_str(), FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_HIDDEN));
    // Includes the hidden bit set just above, which must still be there after the failure.
    const DWORD before = GetFileAttributesW(folder.c_str());
    EXPECT_FALSE(DeletePathDirect(folder));  // not empty
    EXPECT_EQ(GetFileAttributesW(folder.c_str()), before);

    const std::wstring file = MakeFile(L"ro.txt");
    ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_TRUE(DeletePathDirect(file));
    EXPECT_FALSE(Exists(file));
}

// Runs only where the fixture drive U: is mapped; the default delete ways are used, so this is a
// real trip to the trash.
TEST_F(FileActionTest, RecycleMovesAFileOfAFixtureDriveToTheTrash) {
    const std::wstring root = testfx::FixtureDrive(L'U');
    if (root.empty()) GTEST_SKIP() << "fixture drive U: not mapped";
    const std::wstring path = root + L"recycle_me.txt";
    ASSERT_TRUE(testfx::WriteFileBytes(path, "bye"));
    DeleteOutcome out = DeletePaths({path}, true);
    EXPECT_FALSE(Exists(path));
    EXPECT_EQ(out.deleted, std::vector<std::wstring>{path});
    EXPECT_TRUE(boxes_.texts.empty()) << "a move to the Recycle Bin asks nothing";
}

// ---------------------------------------------------------------------------------------------
// Clipboard and drag data

TEST(ClipboardFiles, DropBlockLayoutAndClipboardRoundTrip) {
    // A 20-byte DROPFILES header, then "a", NUL, "bc", NUL and the closing NUL: 6 wide characters
    // of 2 bytes, 20 + 12 = 32.
    std::vector<uint8_t> bytes = BuildHDropBytes({L"a", L"bc"});
    ASSERT_EQ(bytes.size(), 32u);
    DROPFILES header{};
    memcpy(&header, bytes.data(), sizeof(header));
    // The list starts right after the header, at offset 20.
    EXPECT_EQ(header.pFiles, 20u);
    EXPECT_TRUE(header.fWide);
    const wchar_t expected[] = {L'a', 0, L'b', L'c', 0, 0};
    EXPECT_EQ(memcmp(bytes.data() + 20, expected, sizeof(expected)), 0);

    // The true argument shows up as DROPEFFECT_MOVE in the preferred-effect data checked below.
    ASSERT_TRUE(CopyFilesToClipboard({L"C:\\x\\one.txt", L"C:\\x\\two.txt"}, true));
    ASSERT_TRUE(OpenClipboard(nullptr));
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    ASSERT_NE(drop, nullptr);
    // Index 0xFFFFFFFF asks DragQueryFileW for the number of files instead of a name.
    EXPECT_EQ(DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0), 2u);
    wchar_t name[MAX_PATH] = {};
    DragQueryFileW(drop, 1, name, MAX_PATH);
    EXPECT_STREQ(name, L"C:\\x\\two.txt");
    HANDLE effect = GetClipboardData(PreferredDropEffectFormat());
    ASSERT_NE(effect, nullptr);
    EXPECT_EQ(*static_cast<DWORD*>(GlobalLock(effect)), static_cast<DWORD>(DROPEFFECT_MOVE));
    GlobalUnlock(effect);
    CloseClipboard();
    // An empty list puts nothing on the clipboard and reports false.
    EXPECT_FALSE(CopyFilesToClipboard({}, false));
}

TEST(ClipboardFiles, FormatEnumeratorAndDataObject) {
    FORMATETC hdrop{CF_HDROP, nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    FORMATETC effect = hdrop;
    effect.cfFormat = static_cast<CLIPFORMAT>(PreferredDropEffectFormat());
    // The enumerator holds two formats; its position moves with Skip and Next and goes back to the
    // start on Reset.
    auto* e = new FormatEtcEnum({hdrop, effect});
    EXPECT_EQ(e->Skip(1), S_OK);
    EXPECT_EQ(e->Skip(1), S_FALSE);
    FORMATETC got[2]{};
    // Starts at 9 so the check below proves Next wrote 0 at the end.
    ULONG fetched = 9;
    EXPECT_EQ(e->Next(2, got, &fetched), S_FALSE);  // at the end
    EXPECT_EQ(fetched, 0u);
    EXPECT_EQ(e->Reset(), S_OK);
    EXPECT_EQ(e->Next(2, got, &fetched), S_OK);
    EXPECT_EQ(got[1].cfFormat, effect.cfFormat);
    // Release returning 0 shows the object was created holding one reference.
    EXPECT_EQ(e->Release(), 0u);

    auto* data = new FileDragDataObject({L"C:\\a.txt"});
    STGMEDIUM medium{};
    FORMATETC stream = hdrop;
    stream.tymed = TYMED_ISTREAM;
    // Only TYMED_HGLOBAL is offered; a stream request for the same format is refused.
    EXPECT_EQ(data->GetData(&stream, &medium), DV_E_FORMATETC);
    EXPECT_EQ(data->QueryGetData(&hdrop), S_OK);
    ASSERT_EQ(data->GetData(&hdrop, &medium), S_OK);
    EXPECT_EQ(DragQueryFileW(static_cast<HDROP>(medium.hGlobal), 0xFFFFFFFF, nullptr, 0), 1u);
    ReleaseStgMedium(&medium);
    ASSERT_EQ(data->GetData(&effect, &medium), S_OK);
    // A drag offers copy, while the clipboard call above asked for move.
    EXPECT_EQ(*static_cast<DWORD*>(GlobalLock(medium.hGlobal)), static_cast<DWORD>(DROPEFFECT_COPY));
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    IEnumFORMATETC* formats = nullptr;
    // Only reading formats is listed; asking for settable ones is refused and the out pointer is
    // set to null.
    EXPECT_EQ(data->EnumFormatEtc(DATADIR_SET, &formats), E_NOTIMPL);
    EXPECT_EQ(formats, nullptr);
    EXPECT_EQ(data->Release(), 0u);

    FileDropSource source;
    // Escape cancels even with the button held; release drops; a held button continues the drag.
    EXPECT_EQ(source.QueryContinueDrag(TRUE, MK_LBUTTON), DRAGDROP_S_CANCEL);
    EXPECT_EQ(source.QueryContinueDrag(FALSE, 0), DRAGDROP_S_DROP);
    EXPECT_EQ(source.QueryContinueDrag(FALSE, MK_LBUTTON), S_OK);
}

// ---------------------------------------------------------------------------------------------
// Commands on the selection

TEST_F(FileActionTest, OpeningMoreThanTwentyRowsAsksFirst) {
    // 25 synthetic rows f0.txt to f24.txt on volume T:, more than the 20 that may open without a
    // question.
    auto v = testfx::MakeSyntheticVolume(L"T:");
    auto rows = std::make_shared<std::vector<MatchItem>>();
    for (int i = 0; i < 25; ++i)
        rows->push_back(MatchItem{v.get(), testfx::AddSyntheticRecord(*v, 100 + i, 5, L"f" + std::to_wstring(i) + L".txt")});
    // Kept before the unique_ptr is moved into the list, which then owns the volume.
    VolumeIndex* volume = v.get();
    std::vector<std::unique_ptr<VolumeIndex>> list;
    list.push_back(std::move(v));
    testfx::InstallVolumes(std::move(list));
    {
        // The shared results are swapped while holding g_resultsMutex, as everywhere in this test.
        std::lock_guard<std::mutex> lock(g_resultsMutex);
        g_results = rows;
    }
    ClearSelection();
    SelectSingleRow(0);
    // From row 0 through row 24, 25 rows in all.
    SelectRowRange(24);
    EXPECT_EQ(GetSelectedResultPaths().size(), 25u);
    EXPECT_EQ(GetSelectedResultPaths()[3], L"T:\\f3.txt");
    size_t recentBefore = 0;
    {
        std::lock_guard<std::mutex> lock(g_recentMutex);
        recentBefore = g_recentEntries.size();
    }
    boxes_.answer = IDNO;
    // With the answer No the question shows 25, defaults to No and nothing joins the recent list.
    ExecuteResultCommand(ResultCommand::Open);
    ASSERT_EQ(boxes_.texts.size(), 1u);
    EXPECT_NE(boxes_.texts[0].find(L"25"), std::wstring::npos);
    EXPECT_EQ(boxes_.types[0] & MB_DEFMASK, static_cast<UINT>(MB_DEFBUTTON2));
    {
        std::lock_guard<std::mutex> lock(g_recentMutex);
        EXPECT_EQ(g_recentEntries.size(), recentBefore) << "nothing was opened";
    }
    (void)volume;
    // Clears the selection, results and volumes so later tests start without these rows.
    ClearSelection();
    {
        std::lock_guard<std::mutex> lock(g_resultsMutex);
        g_results = std::make_shared<std::vector<MatchItem>>();
    }
    testfx::InstallVolumes({});
}

// ---------------------------------------------------------------------------------------------
// Helpers of the commands, the Explorer menu and the rename

TEST(ResultActionHelpers, JoinLinesAndFirstFolderRule) {
    // Lines are joined by CR LF with none after the last; no lines give an empty string.
    EXPECT_EQ(JoinLinesCrLf({}), L"");
    EXPECT_EQ(JoinLinesCrLf({L"C:\\a", L"C:\\b"}), L"C:\\a\r\nC:\\b");
    // The first path's folder is C:\x: c:\X\c matches without regard to case, while D:\y and the
    // subfolder C:\x\sub do not.
    EXPECT_EQ(PathsInFirstFolder({L"C:\\x\\a", L"D:\\y\\b", L"c:\\X\\c", L"C:\\x\\sub\\d"}),
              (std::vector<std::wstring>{L"C:\\x\\a", L"c:\\X\\c"}));
    // A first path with no folder part keeps only itself.
    EXPECT_EQ(PathsInFirstFolder({L"plain", L"C:\\x\\a"}), std::vector<std::wstring>{L"plain"});
}

TEST(ResultActionHelpers, NewNameChecksAndInitialSelection) {
    struct Case {
        const wchar_t* name;
        RenameNameProblem problem;
    } cases[] = {
        {L"report.txt", RenameNameProblem::None},       {L"", RenameNameProblem::Empty},
        {L"a:b", RenameNameProblem::InvalidCharacters}, {L"a|b", RenameNameProblem::InvalidCharacters},
        {L"tab\there", RenameNameProblem::InvalidCharacters},
        {L"name.", RenameNameProblem::TrailingDotOrBlank}, {L"..", RenameNameProblem::TrailingDotOrBlank},
        {L"name ", RenameNameProblem::TrailingDotOrBlank}, {L".hidden", RenameNameProblem::None},
    };
    // PrintToString escapes the name, so a tab shows up readably in a failure message.
    for (const Case& c : cases) EXPECT_EQ(CheckNewName(c.name), c.problem) << "name '" << testing::PrintToString(std::wstring(c.name)) << "'";
    // For a file the selection ends before the last dot: "a.tar.gz" has it at index 5, leaving
    // "a.tar" selected.
    EXPECT_EQ(RenameSelectionEnd(L"a.tar.gz", false), 5u);
    // The only dot is the first character, so the whole name, 8 characters, is selected.
    EXPECT_EQ(RenameSelectionEnd(L".profile", false), 8u);
    EXPECT_EQ(RenameSelectionEnd(L"noext", false), 5u);
    // A folder's name is selected whole, dot included.
    EXPECT_EQ(RenameSelectionEnd(L"folder.d", true), 8u);
}

}  // namespace
