/*
 * Keeps the duplicate finder's per-file hash cache, along with the UTF-8 and line helpers its file
 * format needs. DupFileHashStore holds a map from path to size, last-write time and the quick and
 * full digests, all behind one mutex. Load replaces the map from a DUPHASH1 file read through
 * DupLineReader. Save writes the map back through DupWriteFileAtomically, but only after a Put has
 * marked it dirty. DupGetQuickHashCached and DupGetFullHashCached set the thread's deadline and
 * settle the file's time, then answer from the store when size and time match; otherwise they
 * compute the hash and store it.
 */
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/Logs.h"
#include "duplicates/DupHash.h"
#include "duplicates/DupTypes.h"

namespace {

// A line may hold at most 1 MiB before its CR LF.
constexpr size_t kMaxLineBytes = 0x100000;
// Bytes read per fread. A line can span several blocks, so it is built up across them.
constexpr size_t kReadBlockBytes = 0x10000;

// A line shorter than n compares a shorter piece and so never matches.
bool StartsWith(const std::string& s, const char* prefix, size_t n) { return s.compare(0, n, prefix) == 0; }

}  // namespace

std::string DupWideToUtf8(const std::wstring& text) {
    if (text.empty()) return {};
    int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0, nullptr, nullptr);
    // A failed conversion gives an empty string, the same as empty input.
    if (n <= 0) return {};
    std::string out((size_t)n, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), (int)text.size(), out.data(), n, nullptr, nullptr);
    return out;
}

bool DupUtf8ToWide(const std::string& text, std::wstring* out) {
    out->clear();
    // Empty input converts to empty output and succeeds.
    if (text.empty()) return true;
    int n = MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), nullptr, 0);
    if (n <= 0) return false;
    out->resize((size_t)n);
    MultiByteToWideChar(CP_UTF8, 0, text.data(), (int)text.size(), out->data(), n);
    return true;
}

bool TrimLineInPlace(std::string& line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // A line of only CR and LF trims to empty. NextBodyLine takes that empty line as the end of
    // the records.
    return !line.empty();
}

bool IsDupHexDigest(const std::wstring& text) {
    // Upper-case digits fail, so only the lower-case form of HashDigestToHex passes.
    if (text.size() != 64) return false;
    for (wchar_t c : text) {
        if (!((c >= L'0' && c <= L'9') || (c >= L'a' && c <= L'f'))) return false;
    }
    return true;
}

bool DupLineReader::Next(std::string* line) {
    // The output is cleared up front, so a false result always leaves an empty line.
    line->clear();
    if (failed_) return false;
    for (;;) {
        if (next_ == end_) {
            if (atEnd_) {
                // The file ended inside a line that has no LF. An empty line here is a clean end
                // of file and does not set failed_.
                if (!line->empty()) failed_ = true;  // a cut last line
                return false;
            }
            if (block_.empty()) block_.resize(kReadBlockBytes);
            // The whole block is refilled each time, because every byte before end_ has already
            // been handed out.
            end_ = fread(block_.data(), 1, block_.size(), file_);
            next_ = 0;
            // A short read is either an error or the end of the file. Only ferror tells them
            // apart.
            if (end_ < block_.size()) {
                if (ferror(file_)) {
                    failed_ = true;
                    return false;
                }
                atEnd_ = true;
            }
            continue;
        }
        const char* start = block_.data() + next_;
        const size_t left = end_ - next_;
        const char* lf = static_cast<const char*>(memchr(start, '\n', left));
        // Take up to and including the LF, or everything left when the block holds no LF. For
        // example, with 10 bytes left and an LF at offset 3, take is 4 and the remaining 6 stay
        // for the next call.
        const size_t take = lf ? static_cast<size_t>(lf - start) + 1 : left;
        // A NUL byte is no part of a written line; a line longer than the limit (with room for
        // CR LF) was not written either.
        if (line->size() + take > kMaxLineBytes + 2 || memchr(start, '\0', take)) {
            failed_ = true;
            return false;
        }
        // The checks above run before the append, so line never grows past kMaxLineBytes + 2.
        line->append(start, take);
        next_ += take;
        if (lf) {
            // The LF and any CR before it are dropped. A line that held only "\r\n" comes back
            // empty but still returns true.
            TrimLineInPlace(*line);
            return true;
        }
    }
}

bool DupWriteFileAtomically(const std::wstring& path, const std::string& bytes) {
    // The temporary file sits next to the target, so the move stays on one volume and can replace
    // the target in one step.
    const std::wstring temp = path + L".tmp";
    // Share mode 0 keeps other openers out while the file is only partly written.
    HANDLE h = CreateFileW(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (h == INVALID_HANDLE_VALUE) {
        AppendPerfMetric(L"dup cache write open failed err=" + std::to_wstring(GetLastError()) + L" path=" + temp);
        return false;
    }
    size_t written = 0;
    bool ok = true;
    while (ok && written < bytes.size()) {
        // WriteFile takes a DWORD count, so large buffers go out in pieces of at most 16 MiB.
        DWORD chunk = (DWORD)std::min<size_t>(bytes.size() - written, 1u << 24);
        DWORD got = 0;
        ok = WriteFile(h, bytes.data() + written, chunk, &got, nullptr) && got == chunk;
        written += got;
    }
    // The error is taken now, before CloseHandle and the later calls can overwrite it.
    DWORD err = ok ? 0 : GetLastError();
    // Flushing before the move means the file that replaces the old one already has its data on
    // disk.
    if (ok && !FlushFileBuffers(h)) {
        ok = false;
        err = GetLastError();
    }
    CloseHandle(h);
    // The target is replaced only after a full write and flush. On any earlier failure, the old
    // cache stays as it was.
    if (ok && !MoveFileExW(temp.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
        ok = false;
        err = GetLastError();
    }
    if (!ok) {
        AppendPerfMetric(L"dup cache write failed err=" + std::to_wstring(err) + L" path=" + path);
        // The partial temporary file is removed. The logged error is the first one that happened.
        DeleteFileW(temp.c_str());
    }
    return ok;
}

// ---------------------------------------------------------------------------------------------

bool DupFileHashStore::Load(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The map is emptied first, so a load that fails leaves an empty store that is not dirty.
    map_.clear();
    dirty_ = false;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (!f) return false;
    DupLineReader reader(f);
    // Records are gathered here and replace map_ only after the whole file has parsed.
    std::unordered_map<std::wstring, DupFileHashEntry> loaded;
    std::wstring recordPath;
    DupFileHashEntry record;
    bool open = false;
    // Stores the open record if it has a non-empty path; a later record for the same path replaces
    // the earlier one. It then resets the record for the next one.
    auto commit = [&] {
        if (open && !recordPath.empty()) loaded[recordPath] = record;
        recordPath.clear();
        record = DupFileHashEntry{};
        open = false;
    };
    auto hashField = [](const std::string& text, std::wstring* out) {
        // An empty digest is allowed and means "not computed". Anything else must be exactly 64
        // lower-case hex digits, or the whole load fails.
        return DupUtf8ToWide(text, out) && (out->empty() || IsDupHexDigest(*out));
    };
    std::string line;
    // The first line must be exactly DUPHASH1. Any other first line, or an empty file, fails the
    // load.
    bool good = reader.Next(&line) && line == "DUPHASH1";
    while (good) {
        if (!reader.NextBodyLine(&line)) {
            // An empty line or the end of the file ends the records normally. Only damage reported
            // by the reader fails the load.
            good = !reader.failed();
            break;
        }
        if (line == "---") {
            // After ---, open is false, so field lines up to the next path= are skipped.
            commit();
        } else if (StartsWith(line, "path=", 5)) {
            // A new path= also closes the record before it, so a record that lacks its --- is
            // still kept.
            commit();
            open = DupUtf8ToWide(line.substr(5), &recordPath);
            good = open;
        } else if (!open) {
            // Field lines outside any record are skipped, and so are unknown keys inside one.
            continue;
        } else if (StartsWith(line, "size=", 5)) {
            record.size = strtoll(line.c_str() + 5, nullptr, 10);
        } else if (StartsWith(line, "mtime=", 6)) {
            record.mtime = strtoull(line.c_str() + 6, nullptr, 10);
        } else if (StartsWith(line, "quick=", 6)) {
            good = hashField(line.substr(6), &record.quick);
        } else if (StartsWith(line, "full=", 5)) {
            good = hashField(line.substr(5), &record.full);
        }
    }
    fclose(f);
    if (!good) return false;  // a damaged cache is not trusted at all; its files are hashed anew
    // Keeps the last record when the file ends without a --- after it.
    commit();
    map_ = std::move(loaded);
    return true;
}

bool DupFileHashStore::Save(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Nothing changed since the last load or save, so the file on disk is left as it is.
    if (!dirty_) return true;
    std::string out = "DUPHASH1\n";
    char number[64];
    // Every entry is written, including those with an empty quick or full digest. Load accepts
    // empty digests.
    for (const auto& [file, e] : map_) {
        out += "path=" + DupWideToUtf8(file) + "\n";
        snprintf(number, sizeof number, "size=%lld\nmtime=%llu\n", (long long)e.size, (unsigned long long)e.mtime);
        out += number;
        out += "quick=" + DupWideToUtf8(e.quick) + "\nfull=" + DupWideToUtf8(e.full) + "\n---\n";
    }
    // On failure dirty_ stays set, so a later Save writes again.
    if (!DupWriteFileAtomically(path, out)) return false;
    dirty_ = false;
    return true;
}

void DupFileHashStore::PutQuick(const std::wstring& path, int64_t size, uint64_t mtime, const std::wstring& quick) {
    std::lock_guard<std::mutex> lock(mutex_);
    DupFileHashEntry& e = map_[path];
    // An entry for another size or time drops its full digest, so no full hash is ever paired with
    // a state it was not computed for.
    if (e.size != size || e.mtime != mtime) e.full.clear();
    e.size = size;
    e.mtime = mtime;
    e.quick = quick;
    dirty_ = true;
}

void DupFileHashStore::PutFull(const std::wstring& path, int64_t size, uint64_t mtime, const std::wstring& full) {
    std::lock_guard<std::mutex> lock(mutex_);
    DupFileHashEntry& e = map_[path];
    // The same rule as in PutQuick. A PutQuick followed by a PutFull with equal size and time
    // keeps both digests.
    if (e.size != size || e.mtime != mtime) e.quick.clear();
    e.size = size;
    e.mtime = mtime;
    e.full = full;
    dirty_ = true;
}

bool DupFileHashStore::FindQuick(const std::wstring& path, int64_t size, uint64_t mtime, std::wstring* quick) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(path);
    // A missing digest counts as a miss. An entry holding only a quick hash therefore never
    // answers FindFull.
    if (it == map_.end() || it->second.size != size || it->second.mtime != mtime || it->second.quick.empty())
        return false;
    *quick = it->second.quick;
    return true;
}

bool DupFileHashStore::FindFull(const std::wstring& path, int64_t size, uint64_t mtime, std::wstring* full) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = map_.find(path);
    if (it == map_.end() || it->second.size != size || it->second.mtime != mtime || it->second.full.empty())
        return false;
    *full = it->second.full;
    return true;
}

bool DupFileHashStore::dirty() {
    std::lock_guard<std::mutex> lock(mutex_);
    return dirty_;
}

size_t DupFileHashStore::size() {
    std::lock_guard<std::mutex> lock(mutex_);
    return map_.size();
}

namespace {

// The time of a candidate for the cache: the listed one, else asked of the file system. False
// when the file no longer has the listed size (it changed since it was listed) or the query
// ran out of time or was cancelled.
bool ResolveTime(const std::wstring& path, int64_t size, uint64_t* mtime, const std::atomic<bool>* cancel) {
    // A time of 0 means the caller had none. If the query fails, mtime stays 0, and the callers
    // then neither look up nor store.
    if (*mtime == 0) {
        DupFileStat st = DupQueryFileStat(path);
        if (st.valid) {
            if (st.size != size) return false;
            *mtime = st.mtime;
        }
    }
    // Checked even when the listed time was used, so a cancel or a deadline that has already
    // passed stops the call before any hashing.
    return !tls_hashTimedOut && !(cancel && cancel->load());
}

}  // namespace

std::wstring DupGetQuickHashCached(const std::wstring& path, int64_t size, uint64_t mtime,
                                   const std::atomic<bool>* cancel, DupFileHashStore* store, uint32_t timeoutMs) {
    // The timeout flag is cleared and the deadline reset here, so what ResolveTime and the hash
    // report belongs to this call alone.
    tls_hashTimedOut = false;
    tls_hashDeadline = GetTickCount64() + timeoutMs;
    if (!ResolveTime(path, size, &mtime, cancel)) return {};
    std::wstring hash;
    // A hit opens nothing. It needs a known time and the same size and time as the stored entry.
    if (store && mtime && store->FindQuick(path, size, mtime, &hash)) return hash;
    hash = DupComputeQuickHash(path, size, cancel, timeoutMs);
    if (!hash.empty() && store && mtime) {
        store->PutQuick(path, size, mtime, hash);
        // For files up to kDupSmallFileLimit, the same digest is also stored as the full hash, so
        // a later DupGetFullHashCached for the file is answered from the store.
        if (size <= kDupSmallFileLimit) store->PutFull(path, size, mtime, hash);
    }
    return hash;
}

std::wstring DupGetFullHashCached(const std::wstring& path, int64_t size, uint64_t mtime,
                                  const std::atomic<bool>* cancel, DupFileHashStore* store, uint32_t timeoutMs) {
    tls_hashTimedOut = false;
    tls_hashDeadline = GetTickCount64() + timeoutMs;
    if (!ResolveTime(path, size, &mtime, cancel)) return {};
    std::wstring hash;
    if (store && mtime && store->FindFull(path, size, mtime, &hash)) return hash;
    // Passing size makes the full hash come back empty if the file's size changed since it was
    // listed.
    hash = DupComputeFullHash(path, cancel, timeoutMs, size);
    if (!hash.empty() && store && mtime) store->PutFull(path, size, mtime, hash);
    return hash;
}
