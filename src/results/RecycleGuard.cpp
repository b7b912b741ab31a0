// The second names that keep a file the shell deleted for good in place of recycling it.
#include "results/RecycleGuard.h"

#include <windows.h>

#include <atomic>
#include <algorithm>
#include <mutex>

#include "core/Logs.h"
#include "core/Paths.h"
#include "core/Raii.h"
#include "core/TextLines.h"
#include "results/FileActions.h"
#include "search/Filters.h"

namespace {

std::atomic<unsigned> g_guardCounter{0};
// Held while the records are finished and while a guard is made or forgotten, so that two threads
// never finish the same abandoned guard; it also guards g_settledFolderTime. (A record being
// written is open without sharing: no process reads it half-way.)
std::mutex g_recordsMutex;
// The records folder's last-write time when this process last left it with nothing to finish
// (0: not known). A new guard looks into the folder only when it changed since, which costs a
// time stamp instead of a listing. Guarded by g_recordsMutex.
uint64_t g_settledFolderTime = 0;

uint64_t FolderWriteTime(const std::wstring& folder) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(folder.c_str(), GetFileExInfoStandard, &data)) return 0;
    return FileTimeToU64(data.ftLastWriteTime);
}

// Changes the records folder (writes or removes this process's own record) without unsettling it.
template <class Change>
bool ChangeSettledFolder(const std::wstring& folder, Change change) {
    const bool settled = g_settledFolderTime != 0 && FolderWriteTime(folder) == g_settledFolderTime;
    const bool done = change();
    if (settled) g_settledFolderTime = FolderWriteTime(folder);
    return done;
}

constexpr wchar_t kGuardPrefix[] = L".~tw-";
constexpr size_t kMaxRecordChars = 16 * 1024;

const wchar_t* GuardKind(bool folder) { return folder ? L"recycle-dir" : L"recycle"; }

// A name in the folder that no other program and no earlier guard uses: hidden by its leading
// dot where the file system says so, and never left behind.
std::wstring GuardName(const std::wstring& folder, const wchar_t* kind) {
    return folder + L"\\" + kGuardPrefix + kind + L"-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
           std::to_wstring(++g_guardCounter);
}

std::wstring RecordFolder() { return GetConfigDir() + L"\\recycle-guards"; }

// When a process started (its creation time), which tells it from a later one with its id.
uint64_t StartTimeOf(HANDLE process) {
    FILETIME created{}, exited{}, kernel{}, user{};
    return GetProcessTimes(process, &created, &exited, &kernel, &user) ? FileTimeToU64(created) : 0;
}

uint64_t OwnStartTime() {
    static const uint64_t started = StartTimeOf(GetCurrentProcess());
    return started;
}

// Whether the process that wrote a record still runs. A process that cannot be asked (another
// user's) counts as running: its guard is left alone.
bool StillRuns(DWORD pid, uint64_t started) {
    if (pid == GetCurrentProcessId()) return started == OwnStartTime();
    UniqueHandle process(OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid));
    if (!process) return GetLastError() == ERROR_ACCESS_DENIED;
    DWORD code = 0;
    if (GetExitCodeProcess(process.get(), &code) && code != STILL_ACTIVE) return false;
    return StartTimeOf(process.get()) == started;
}

DWORD LinkCount(const std::wstring& path) {
    UniqueHandle h(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                               nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                               nullptr));
    BY_HANDLE_FILE_INFORMATION info{};
    if (!h || !GetFileInformationByHandle(h.get(), &info)) return 0;
    return info.nNumberOfLinks;
}

void Log(const std::wstring& text) { LogGdi((L"[Delete] " + text).c_str()); }

// Removes one name of a file that has another. A read-only file refuses DeleteFileW, and the
// attribute belongs to the file, not to the name: it is cleared and put back through one handle
// while the name is removed.
bool RemoveName(const std::wstring& path) {
    if (DeleteFileW(path.c_str())) return true;
    UniqueHandle h(CreateFileW(path.c_str(), DELETE | FILE_READ_ATTRIBUTES | FILE_WRITE_ATTRIBUTES,
                               FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                               FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    FILE_BASIC_INFO basic{};
    if (!h || !GetFileInformationByHandleEx(h.get(), FileBasicInfo, &basic, sizeof basic) ||
        !(basic.FileAttributes & FILE_ATTRIBUTE_READONLY))
        return false;
    FILE_BASIC_INFO writable = basic;
    writable.FileAttributes &= ~FILE_ATTRIBUTE_READONLY;
    if (writable.FileAttributes == 0) writable.FileAttributes = FILE_ATTRIBUTE_NORMAL;
    if (!SetFileInformationByHandle(h.get(), FileBasicInfo, &writable, sizeof writable)) return false;
    FILE_DISPOSITION_INFO disposition{TRUE};
    const bool removed = SetFileInformationByHandle(h.get(), FileDispositionInfo, &disposition, sizeof disposition);
    SetFileInformationByHandle(h.get(), FileBasicInfo, &basic, sizeof basic);
    return removed;
}

std::wstring ParentOf(const std::wstring& path) {
    const size_t slash = path.find_last_of(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool SameText(const std::wstring& a, const std::wstring& b) {
    return CompareStringOrdinal(a.c_str(), (int)a.size(), b.c_str(), (int)b.size(), TRUE) == CSTR_EQUAL;
}

}  // namespace

// What a guard's record holds: the program that made the guard, the guarded path and the
// guard's own name beside it. The last line "end=1" tells a whole record from one cut short.
struct RecycleGuard::Record {
    DWORD pid = 0;
    uint64_t started = 0;
    std::wstring path, guard;
    bool folder = false;
    DWORD attributes = 0;

    std::wstring Text() const {
        return L"# The second names of a recycle; removed once they are gone.\n"
               L"pid=" + std::to_wstring(pid) + L"\nstarted=" + std::to_wstring(started) + L"\npath=" + path +
               L"\nguard=" + guard + L"\nfolder=" + (folder ? L"1" : L"0") + L"\nattributes=" +
               std::to_wstring(attributes) + L"\nend=1\n";
    }

    // A new file, written whole before its guard is made: a record cut short (the power gone while
    // it was written) has no "end" line, and no guard was ever made for it. The folder is made on
    // first use.
    bool Write(const std::wstring& folder, const std::wstring& file) const {
        const std::wstring text = Text();
        const int bytes = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), nullptr, 0, nullptr, nullptr);
        std::string utf8((size_t)std::max(bytes, 0), '\0');
        WideCharToMultiByte(CP_UTF8, 0, text.c_str(), (int)text.size(), utf8.data(), bytes, nullptr, nullptr);
        UniqueHandle h;
        for (int attempt = 0; attempt < 2 && !h; ++attempt) {
            h.reset(CreateFileW(file.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
            if (!h && (attempt > 0 || GetLastError() != ERROR_PATH_NOT_FOUND || !CreateDirectoryW(folder.c_str(), nullptr)))
                return false;
        }
        DWORD written = 0;
        if (bytes > 0 && WriteFile(h.get(), utf8.data(), (DWORD)bytes, &written, nullptr) && written == (DWORD)bytes)
            return true;
        const DWORD error = GetLastError();
        h.reset();
        DeleteFileW(file.c_str());
        SetLastError(error);
        return false;
    }

    // False for a record that is damaged or names anything but a guard of its kind, made by its
    // process, beside its path.
    bool Read(const std::wstring& file) {
        bool ended = false, damaged = false;
        auto number = [&](const std::wstring& v) -> uint64_t {
            if (v.empty() || v.size() > 20 || v.find_first_not_of(L"0123456789") != std::wstring::npos) {
                damaged = true;
                return 0;
            }
            return wcstoull(v.c_str(), nullptr, 10);
        };
        TextLinesShape shape;
        if (!ReadTextLines(
                file,
                [&](const std::wstring& line) {
                    std::wstring key, value;
                    if (line.empty() || line[0] == L'#' || !SplitKeyValue(line, key, value)) return;
                    if (key == L"pid") pid = (DWORD)number(value);
                    else if (key == L"started") started = number(value);
                    else if (key == L"path") path = value;
                    else if (key == L"guard") guard = value;
                    else if (key == L"folder") folder = number(value) != 0;
                    else if (key == L"attributes") attributes = (DWORD)number(value);
                    else if (key == L"end") ended = value == L"1";
                },
                kMaxRecordChars, kMaxRecordChars, &shape))
            return false;
        if (damaged || !ended || !shape.Complete() || !shape.IsText() || pid == 0) return false;
        if (!IsFullLocalPath(path, L'*') || !IsFullLocalPath(guard, L'*')) return false;
        const std::wstring parent = ParentOf(path);
        const std::wstring expected = parent + L"\\" + kGuardPrefix + GuardKind(folder) + L"-" + std::to_wstring(pid) + L"-";
        return parent.size() >= 2 && SameText(ParentOf(guard), parent) && guard.size() > expected.size() &&
               SameText(guard.substr(0, expected.size()), expected) &&
               guard.find_first_not_of(L"0123456789", expected.size()) == std::wstring::npos;
    }
};

RecycleGuard::~RecycleGuard() {
    if (active_) (void)Finish();
}

bool RecycleGuard::Guard(const std::wstring& path) {
    if (active_) return false;
    const DWORD attributes = GetFileAttributesW(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
    const size_t slash = path.find_last_of(L'\\');
    if (slash == std::wstring::npos || slash == 0 || slash + 1 >= path.size()) return false;
    const bool folder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    const std::wstring parent = path.substr(0, slash);
    const std::wstring records = RecordFolder();
    std::unique_lock<std::mutex> lock(g_recordsMutex);
    if (g_settledFolderTime == 0 || FolderWriteTime(records) != g_settledFolderTime) FinishAbandonedLocked(records);
    Record record{GetCurrentProcessId(), OwnStartTime(), path, L"", folder, attributes};
    for (int attempt = 0; attempt < 16 && root_.empty(); ++attempt) {
        std::wstring name = GuardName(parent, GuardKind(folder));
        // The record comes first: a guard is never there without one. A guard without a record
        // (the configuration folder cannot be written) still keeps the files.
        record.guard = name;
        std::wstring file = records + L"\\" + name.substr(parent.size() + 1 + wcslen(kGuardPrefix)) + L".txt";
        if (!ChangeSettledFolder(records, [&] { return record.Write(records, file); })) {
            LogFailure((L"[Delete] the record of the guard " + name).c_str(), GetLastError());
            file.clear();
        }
        if (folder ? CreateDirectoryW(name.c_str(), nullptr) : CreateHardLinkW(name.c_str(), path.c_str(), nullptr)) {
            root_ = std::move(name);
            record_ = std::move(file);
            continue;
        }
        const DWORD error = GetLastError();
        if (!file.empty()) ChangeSettledFolder(records, [&] { return DeleteFileW(file.c_str()) != FALSE; });
        if (error != ERROR_ALREADY_EXISTS && error != ERROR_FILE_EXISTS) return false;
    }
    lock.unlock();
    if (root_.empty()) return false;
    original_ = path;
    originalAttributes_ = attributes;
    entries_.assign(1, Entry{L"", folder});
    active_ = true;
    if (!folder) return true;
    SetFileAttributesW(root_.c_str(), FILE_ATTRIBUTE_HIDDEN);
    if (GuardFolder()) return true;
    Remove();
    return false;
}

bool RecycleGuard::GuardFolder() {
    // The tree is read whole first (cheap), so that a folder that cannot be guarded costs no links.
    std::vector<Entry> found;
    std::vector<std::wstring> folders{L""};
    for (size_t i = 0; i < folders.size(); ++i) {
        const std::wstring rel = folders[i];
        WIN32_FIND_DATAW data;
        UniqueFindHandle find(FindFirstFileExW((original_ + rel + L"\\*").c_str(), FindExInfoBasic, &data,
                                               FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
        if (!find) return false;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L"..") continue;
            if (found.size() >= kMaxEntries || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) return false;
            found.push_back(Entry{rel + L"\\" + name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
            if (found.back().folder) folders.push_back(found.back().rel);
        } while (FindNextFileW(find.get(), &data));
        if (GetLastError() != ERROR_NO_MORE_FILES) return false;
    }
    // Parents come before their children: a folder is listed after it was found.
    for (Entry& e : found) {
        const std::wstring to = root_ + e.rel;
        if (!(e.folder ? CreateDirectoryW(to.c_str(), nullptr)
                       : CreateHardLinkW(to.c_str(), (original_ + e.rel).c_str(), nullptr)))
            return false;
        entries_.push_back(std::move(e));
    }
    return true;
}

// A file whose only name is the guard's goes back to its path; when something else took that
// path meanwhile, it stays beside it under a name that says what it is.
void RecycleGuard::Rescue(const std::wstring& rel) {
    const std::wstring from = root_ + rel;
    const std::wstring to = original_ + rel;
    if (!rel.empty()) {
        CreateDirectoryW(original_.c_str(), nullptr);
        for (size_t i = rel.find(L'\\', 1); i != std::wstring::npos; i = rel.find(L'\\', i + 1))
            CreateDirectoryW((original_ + rel.substr(0, i)).c_str(), nullptr);
    }
    if (MoveFileExW(from.c_str(), to.c_str(), 0)) {
        Log(L"the shell deleted for good what the Recycle Bin did not take; put back: " + to);
        return;
    }
    for (int n = 1; n <= 16; ++n) {
        const std::wstring kept = to + L".kept-" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(n);
        if (MoveFileExW(from.c_str(), kept.c_str(), 0)) {
            Log(L"the shell deleted for good what the Recycle Bin did not take; its path was taken, kept as: " + kept);
            return;
        }
    }
    LogFailure((L"[Delete] putting back " + to + L" from " + from).c_str(), GetLastError());
}

bool RecycleGuard::Remove() {
    bool rescued = false;
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it) {
        const std::wstring path = root_ + it->rel;
        if (it->folder) {
            if (!RemoveDirectoryW(path.c_str()) && GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
                LogFailure((L"[Delete] removing the guard folder " + path).c_str(), GetLastError());
            continue;
        }
        const DWORD links = LinkCount(path);
        if (links == 1) {
            Rescue(it->rel);
            rescued = true;
        } else if (links > 1 && !RemoveName(path)) {
            LogFailure((L"[Delete] removing the guard name " + path).c_str(), GetLastError());
        }
    }
    Forget();
    return rescued;
}

void RecycleGuard::Forget() {
    entries_.clear();
    active_ = false;
    // A name that could not be removed keeps the record: the next start tries again.
    if (!record_.empty() && PathIsGone(root_)) {
        std::lock_guard<std::mutex> lock(g_recordsMutex);
        if (!ChangeSettledFolder(ParentOf(record_), [&] { return DeleteFileW(record_.c_str()) != FALSE; }))
            LogFailure((L"[Delete] removing the record " + record_).c_str(), GetLastError());
    }
    record_.clear();
}

bool RecycleGuard::Finish() {
    if (!active_) return false;
    const bool gone = PathIsGone(original_);
    if (gone && entries_.front().folder) {
        // The folder went for good with something in it: the mirror takes its place whole.
        for (const Entry& e : entries_) {
            if (e.folder || LinkCount(root_ + e.rel) != 1) continue;
            constexpr DWORD kSettable = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                        FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;
            const DWORD attributes = originalAttributes_ & kSettable;
            SetFileAttributesW(root_.c_str(), attributes ? attributes : FILE_ATTRIBUTE_NORMAL);
            entries_.assign(1, Entry{L"", false});  // the mirror is now moved like one file
            Rescue(L"");
            Forget();
            return false;
        }
    }
    const bool rescued = Remove();
    return gone && !rescued && PathIsGone(original_);
}

// Takes over a recorded guard: its names as they are on the drive now (a mirror read whole,
// parents before children; links and junctions in it are left alone, never followed).
bool RecycleGuard::Adopt(const Record& record) {
    original_ = record.path;
    originalAttributes_ = record.attributes;
    root_ = record.guard;
    entries_.assign(1, Entry{L"", record.folder});
    const DWORD attributes = GetFileAttributesW(root_.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) ||
        ((attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) != record.folder)
        return false;
    for (size_t i = 0; i < entries_.size(); ++i) {
        if (!entries_[i].folder) continue;
        const std::wstring rel = entries_[i].rel;
        WIN32_FIND_DATAW data;
        UniqueFindHandle find(FindFirstFileExW((root_ + rel + L"\\*").c_str(), FindExInfoBasic, &data,
                                               FindExSearchNameMatch, nullptr, FIND_FIRST_EX_LARGE_FETCH));
        if (!find) continue;
        do {
            const std::wstring name = data.cFileName;
            if (name == L"." || name == L".." || (data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT)) continue;
            // More than a guard ever holds: the rest stays where it is.
            if (entries_.size() > 2 * kMaxEntries) break;
            entries_.push_back(Entry{rel + L"\\" + name, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
        } while (FindNextFileW(find.get(), &data));
    }
    active_ = true;
    return true;
}

size_t RecycleGuard::FinishAbandoned() {
    std::lock_guard<std::mutex> lock(g_recordsMutex);
    return FinishAbandonedLocked(RecordFolder());
}

size_t RecycleGuard::FinishAbandonedLocked(const std::wstring& folder) {
    std::vector<std::wstring> files;
    {
        WIN32_FIND_DATAW data;
        UniqueFindHandle find(FindFirstFileExW((folder + L"\\*").c_str(), FindExInfoBasic, &data, FindExSearchNameMatch,
                                               nullptr, 0));
        if (!find) return 0;
        do {
            if (!(data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) files.push_back(data.cFileName);
        } while (FindNextFileW(find.get(), &data));
    }
    size_t finished = 0;
    for (const std::wstring& name : files) {
        const std::wstring file = folder + L"\\" + name;
        Record record;
        if (!record.Read(file)) {
            LogGdi((L"[Delete] dropped a damaged record of a recycle's names: " + file).c_str());
            DeleteFileW(file.c_str());
            continue;
        }
        if (StillRuns(record.pid, record.started)) continue;
        // A drive that is not there now (a removable one) keeps its record for a later start.
        if (GetFileAttributesW(record.path.substr(0, 3).c_str()) == INVALID_FILE_ATTRIBUTES) continue;
        RecycleGuard guard;  // without record_: the record is removed here
        if (guard.Adopt(record)) {
            (void)guard.Finish();
            if (!PathIsGone(record.guard)) continue;  // names left keep the record for the next start
            ++finished;
            LogGdi((L"[Delete] finished the names a recycle cut short left behind: " + record.guard).c_str());
        }
        DeleteFileW(file.c_str());
    }
    g_settledFolderTime = FolderWriteTime(folder);
    return finished;
}
