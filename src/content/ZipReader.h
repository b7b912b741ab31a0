#pragma once
// A small reader of ZIP containers (the archives of Office and OpenDocument files): the central
// directory, local headers, stored and deflated entries with their CRC-32 checked. Every size and
// offset read from the archive is bounded by the archive's size before it is used; multi-disk and
// zip64 archives are refused, entries it cannot read are reported as unsupported.
#include <windows.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

// Where the archive's bytes come from.
class ZipSource {
public:
    virtual ~ZipSource() = default;
    virtual uint64_t Size() const = 0;
    // Reads exactly `length` bytes at `offset`; false on any shortfall.
    virtual bool ReadAt(uint64_t offset, void* buffer, size_t length) = 0;
};

// An open file handle (not owned).
class ZipFileSource : public ZipSource {
public:
    ZipFileSource(HANDLE file, uint64_t size) : file_(file), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* buffer, size_t length) override;

private:
    HANDLE file_;
    uint64_t size_;
};

// Bytes in memory (not owned).
class ZipMemorySource : public ZipSource {
public:
    ZipMemorySource(const void* data, size_t size) : data_(static_cast<const unsigned char*>(data)), size_(size) {}
    uint64_t Size() const override { return size_; }
    bool ReadAt(uint64_t offset, void* buffer, size_t length) override;

private:
    const unsigned char* data_;
    size_t size_;
};

struct ZipEntry {
    std::string name;            // as stored (bytes), not terminated
    uint64_t compressedSize = 0;
    uint64_t uncompressedSize = 0;
    uint64_t localHeaderOffset = 0;
    uint32_t crc32 = 0;
    uint16_t method = 0;
    uint16_t flags = 0;
    bool isDirectory = false;
    bool isEncrypted = false;
    bool isSupported = false;    // stored or deflated, not encrypted, sizes within 32 bits
};

enum class ZipExtractStatus {
    Ok,
    Unsupported,
    TooLarge,
    NoMemory,
    ReadFailed,
    BadData,
    BadCrc,
    Overlaps,     // its local header or data overlaps an entry read before: never read twice
    BudgetSpent,  // the archive's bound of extracted bytes leaves no room for it
};

class ZipReader {
public:
    // Reads the end record and the central directory. False when the source is no ZIP archive this
    // reader accepts (damaged, truncated, multi-disk, zip64).
    [[nodiscard]] bool Open(ZipSource& source);
    size_t EntryCount() const { return entries_.size(); }
    const ZipEntry& Entry(size_t index) const { return entries_[index]; }
    // Inflates one entry into `out` (uncompressed size + 1 bytes, the last one 0) and checks its
    // CRC-32. Entries larger than `maxSize` are refused before anything is allocated, and so is an
    // entry whose bytes overlap those of an entry read before (several directory entries that
    // point at one piece of data would have it inflated again and again), or one that would take
    // the bytes extracted from this archive beyond ExtractBudget().
    ZipExtractStatus Extract(size_t index, uint64_t maxSize, std::unique_ptr<char[]>& out);
    // What Extract can tell of an entry without reading the archive: Ok when it may be read, else
    // why not (an entry whose local header lies in bytes read before, or one the bound has no
    // room for, among others). Extract makes these checks first.
    ZipExtractStatus CheckBeforeReading(size_t index, uint64_t maxSize) const;
    // Bytes extracted so far (inflated, or copied for stored entries), also of entries that then
    // failed; and the most this archive may give (see ZipExtractBudget).
    uint64_t ExtractedBytes() const { return extracted_; }
    uint64_t ExtractBudget() const { return budget_; }

private:
    ZipSource* source_ = nullptr;
    uint64_t directoryOffset_ = 0;  // entry data must lie before the central directory
    std::vector<ZipEntry> entries_;
    uint64_t extracted_ = 0;
    uint64_t budget_ = 0;
    std::map<uint64_t, uint64_t> readRanges_;  // start -> end of each entry read, none overlapping
};

// The most one archive of `archiveSize` bytes may give when its entries are extracted.
uint64_t ZipExtractBudget(uint64_t archiveSize);
