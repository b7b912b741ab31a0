// A second name for everything a shell call may delete: the shell deletes for good what the
// Recycle Bin cannot take, and says nothing about it. Before the call every file gets a hard
// link under a hidden name beside it (a folder: a hidden sibling folder that mirrors its tree of
// folders and links); after the call a file whose only name left is the guard's was deleted for
// good, and goes back where it was.
//
// A program that ends in the middle (killed, crashed, the power gone) must not leave those names
// behind: they hide a second copy of what went to the Recycle Bin, so that emptying it frees
// nothing. Every guard is therefore recorded in the configuration folder
// ("recycle-guards\<guard name>.txt") before its first name is made, and the record goes once its
// names are gone; FinishAbandoned finishes the guards whose program no longer runs.
#pragma once

#include <string>
#include <vector>

class RecycleGuard {
public:
    RecycleGuard() = default;
    RecycleGuard(const RecycleGuard&) = delete;
    RecycleGuard& operator=(const RecycleGuard&) = delete;
    ~RecycleGuard();

    // Makes the second names. False when the path cannot be guarded (no hard links on its file
    // system, a link or junction in it, a folder of more than kMaxEntries entries): nothing is
    // left behind then, and the path must not be handed to a call that may delete for good.
    bool Guard(const std::wstring& path);
    // After the shell call: puts back every file whose only name left is the guard's (at its
    // old path, or beside it under a clear name when that path was taken meanwhile), removes the
    // guard's names, and tells whether the shell took the path: it is gone and nothing had to
    // be put back.
    bool Finish();

    bool Active() const { return active_; }

    static constexpr size_t kMaxEntries = 2000;  // each costs about 1.5 ms under Wine

    // Finishes, with the rules of Finish, every recorded guard whose program no longer runs: a
    // name that is the last one of its file puts the file back (at its path, or beside it when
    // the path is taken), a name whose file has another (in place or in the Recycle Bin) is
    // removed, and so are the guard's folders. A record that cannot be acted on safely (damaged,
    // or naming anything but a guard beside its path) is dropped and touches nothing; one whose
    // drive is not there now is kept for a later start. Runs at start-up before any drive is
    // read, and before every new guard. Returns how many guards it finished.
    static size_t FinishAbandoned();

private:
    struct Entry {
        std::wstring rel;  // below the guarded path ("" for the path itself), with a leading '\'
        bool folder = false;
    };
    struct Record;
    bool GuardFolder();
    void Rescue(const std::wstring& rel);
    bool Remove();  // true when a file had to be put back
    void Forget();  // the names are done with: the record goes unless some are left
    bool Adopt(const Record& record);
    static size_t FinishAbandonedLocked(const std::wstring& folder);

    std::wstring original_;
    unsigned long originalAttributes_ = 0;
    std::wstring root_;           // the guard's name of the path: a link, or the mirror folder
    std::wstring record_;         // the guard's record; empty when it could not be written
    std::vector<Entry> entries_;  // parents before children
    bool active_ = false;
};
