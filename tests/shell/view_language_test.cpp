// A language switch brings every view into the new language, whatever state it is in: each case
// puts a view into a state with the Chinese UI, switches to English the way the program does
// (SetUiLanguage with the main window's handler) and reads back what the view draws or holds.
#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <functional>
#include <string>
#include <vector>

#include "analysis/AnalysisMode.h"
#include "analysis/AnalysisScan.h"
#include "analysis/AnalysisView.h"
#include "analysis/analysis_test_support.h"
#include "core/Core.h"
#include "core/Window.h"
#include "duplicates/DupEngine.h"
#include "duplicates/DupHash.h"
#include "duplicates/DupMode.h"
#include "duplicates/DupScan.h"
#include "duplicates/DupView.h"
#include "i18n/I18n.h"
#include "search/Search.h"
#include "settings/ColorPicker.h"
#include "shell/ContentExtPicker.h"
#include "shell/Shell.h"
#include "support/fixture.h"
#include "support/synthetic_volume.h"
#include "ui/Controls.h"
#include "ui/Ui.h"
#include "ui/WindowUnit.h"

namespace {

// Every text the painters draw while a recorder lives.
std::vector<std::wstring> g_drawn;
using DrawTextFn = int(WINAPI*)(HDC, LPCWSTR, int, LPRECT, UINT);
// Set from the patch's original entry before each paint, so the recorder can hand every call on to
// the real DrawTextW.
DrawTextFn g_realDrawText = nullptr;
// A negative count means a null-terminated text, so the whole string is kept; otherwise only count
// characters are kept (count 3 of "Scan cancelled" records "Sca"). A null text is passed on but
// not recorded.
int WINAPI RecordDrawText(HDC dc, LPCWSTR text, int count, LPRECT rect, UINT format) {
    if (text) g_drawn.push_back(count < 0 ? std::wstring(text) : std::wstring(text, static_cast<size_t>(count)));
    return g_realDrawText(dc, text, count, rect, format);
}

// The texts a painter draws into a back buffer of the client size.
std::vector<std::wstring> Drawn(const std::function<void(HDC)>& paint) {
    // The bitmap has the client size (1100 by 700 in the fixture), so a painter that lays out
    // against g_clientWidth and g_clientHeight draws all its texts into it.
    HDC screen = GetDC(nullptr);
    HDC dc = CreateCompatibleDC(screen);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, g_clientWidth, g_clientHeight);
    HGDIOBJ old = SelectObject(dc, bitmap);
    // Cleared before painting, so each call returns only the texts of this paint.
    g_drawn.clear();
    {
        // The patch lives only in this block, so DrawTextW is restored before the GDI objects are
        // released. The original entry is stored before paint runs because RecordDrawText calls
        // through it.
        testfx::ImportPatch patch("user32.dll", "DrawTextW", reinterpret_cast<void*>(&RecordDrawText));
        EXPECT_TRUE(patch.Installed());
        g_realDrawText = reinterpret_cast<DrawTextFn>(patch.Original());
        paint(dc);
    }
    // The old bitmap is selected back first, because a bitmap still selected into a DC cannot be
    // deleted.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(nullptr, screen);
    // Returns a copy, so the next Drawn call clearing g_drawn leaves this result unchanged.
    return g_drawn;
}

std::vector<std::wstring> DupViewTexts() {
    // The layout is thrown away and computed again, so the paint does not use one computed before
    // the state or the language changed.
    InvalidateDupLayout();
    ComputeDupLayout();
    return Drawn([](HDC dc) { g_dupFindView.Paint(dc, g_fontUi); });
}

std::vector<std::wstring> AnalysisViewTexts() {
    InvalidateAnalysisLayout();
    ComputeAnalysisLayout();
    // The same UI font is passed for both font arguments.
    return Drawn([](HDC dc) { g_analysisView.Paint(dc, g_fontUi, g_fontUi); });
}

// The title of a top-level window and the texts of its controls.
std::vector<std::wstring> WindowTexts(HWND window) {
    std::vector<std::wstring> texts;
    // Captures nothing, so it converts to the callback type that EnumChildWindows takes. Texts
    // longer than 511 characters are cut. Returning TRUE keeps the enumeration going.
    auto add = [](HWND h, LPARAM out) -> BOOL {
        wchar_t text[512] = {};
        GetWindowTextW(h, text, 512);
        reinterpret_cast<std::vector<std::wstring>*>(out)->push_back(text);
        return TRUE;
    };
    // The window's own title comes first, then the texts of its descendants in enumeration order.
    add(window, reinterpret_cast<LPARAM>(&texts));
    EnumChildWindows(window, add, reinterpret_cast<LPARAM>(&texts));
    return texts;
}

// Polls every 10 ms for up to ms milliseconds (20 s by default). It checks once more at the end,
// so a condition met during the last sleep still counts.
bool WaitUntil(const std::function<bool()>& done, int ms = 20000) {
    for (int waited = 0; waited < ms; waited += 10) {
        if (done()) return true;
        Sleep(10);
    }
    return done();
}

// A scan of the analysis that holds until it is let go, then analyses nothing.
std::atomic<bool> g_holdAnalysis{false};
// While held, the scan sleeps in 5 ms steps until it is released or the hooks report a cancel. It
// then returns a default outcome with no drives analysed.
AnalysisScanOutcome NothingAnalysed(const std::vector<VolumeIndex*>&, std::vector<std::unique_ptr<DriveAnalysis>>,
                                    const AnalysisScanHooks& hooks) {
    while (g_holdAnalysis.load() && !(hooks.cancelled && hooks.cancelled())) Sleep(5);
    return {};
}

// Starts an analysis of a drive T: whose scan analyses nothing (held until let go with hold).
void StartAnalysisOfT(HWND window, bool hold) {
    // One synthetic volume T: is installed, so the analysis has a drive to scan.
    std::vector<std::unique_ptr<VolumeIndex>> volumes;
    volumes.push_back(testfx::MakeSyntheticVolume(L"T:\\"));
    testfx::InstallVolumes(std::move(volumes));
    g_analysisComboIndex = 1;
    g_holdAnalysis = hold;
    SetAnalysisVolumesScanner(&NothingAnalysed);
    StartDiskAnalysisScan(window, true);
    // A held scan must still be busy at this point. An unheld one may already have ended, so only
    // held starts are checked.
    EXPECT_TRUE(g_analysisView.busy.load() || !hold);
}

void FinishAnalysisScan(HWND window) {
    g_holdAnalysis = false;
    // Releases the hold, waits up to 20 s for the worker to clear busy, then calls
    // OnAnalysisScanDone directly with the window.
    ASSERT_TRUE(WaitUntil([] { return !g_analysisView.busy.load(); }));
    OnAnalysisScanDone(window, 0);
}

// A key with its Chinese and English texts. TrW resolves it in the current language, so the test
// compares what each language yields rather than the literals alone.
struct Text {
    const wchar_t* key;
    const wchar_t* chinese;
    const wchar_t* english;
};

struct Case {
    const wchar_t* name;
    int mode;
    std::function<void(HWND window)> enter;                 // puts the view into its state
    std::function<std::vector<std::wstring>()> read;        // what the view shows
    std::vector<Text> texts;                                // shown in that state
    // Defaults to doing nothing. Cases that leave a running flag set, a held scan or an open
    // window override it.
    std::function<void(HWND window)> leave = [](HWND) {};
};

// Matches substrings, so a text embedded in a longer drawn line still counts.
bool Contains(const std::vector<std::wstring>& shown, const std::wstring& text) {
    for (const std::wstring& s : shown)
        if (s.find(text) != std::wstring::npos) return true;
    return false;
}

// Each text is bracketed, so failure messages show where one drawn text ends and the next begins.
std::wstring Join(const std::vector<std::wstring>& shown) {
    std::wstring all;
    for (const std::wstring& s : shown) all += L"[" + s + L"] ";
    return all;
}

std::string Narrow(const std::wstring& w) {
    // The first call measures the length including the terminating null, and the second fills the
    // buffer. The null is popped afterwards. A failed conversion gives size 0, and the result is
    // an empty string.
    std::string s(static_cast<size_t>(WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, w.c_str(), -1, &s[0], static_cast<int>(s.size()), nullptr, nullptr);
    if (!s.empty()) s.pop_back();
    return s;
}

// A main window with the duplicate and analysis units and the scope combo, switched the way the
// program switches (its language handler refreshes the window and calls every unit).
struct ViewLanguage : ::testing::Test {
    HWND window = nullptr;
    // The globals below are saved before SetUp replaces them and restored in TearDown, so later
    // tests see them unchanged.
    FilterConflictQuestionFn savedQuestion = nullptr;
    LanguageChangedHandler savedHandler = nullptr;
    LanguageSwitchHooks savedSwitchHooks;
    int savedMode = 0;

    void SetUp() override {
        SetConfigDirOverride(testfx::MakeScratchDir(L"view_language"));
        savedQuestion = g_filterConflictQuestion;
        // Every filter-conflict question is answered with IDCANCEL, so no dialog blocks the test.
        g_filterConflictQuestion = [](HWND, const std::wstring&, const std::wstring&) { return IDCANCEL; };
        savedHandler = g_languageChangedHandler.load();
        savedSwitchHooks = g_languageSwitchHooks;
        savedMode = g_appMode;
        InstallShellHooks();
        testfx::InstallVolumes({});
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"TarnwickViewLanguageTest";
        RegisterClassW(&wc);  // a second registration fails harmlessly
        window = CreateWindowExW(0, wc.lpszClassName, L"", WS_OVERLAPPEDWINDOW, 0, 0, 1100, 700, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        ASSERT_TRUE(window);
        g_hMainWnd = window;
        g_clientWidth = 1100;
        g_clientHeight = 700;
        g_dpi = 96;
        // Set to Chinese before the scope combo and the units are created, so they are built with
        // Chinese texts.
        SetUiLanguage(L"zh-cn");
        g_hScopeCombo = CreateThemedCombo(window, IDC_SCOPE_COMBO, true, 0, 0, 120, 300);
        ClearWindowUnits();
        RegisterWindowUnit(DuplicatesWindowUnit());
        RegisterWindowUnit(AnalysisWindowUnit());
        UnitsCreate(window);
    }
    void TearDown() override {
        // The held scan is released first, so a worker still waiting in NothingAnalysed can return
        // before the scanner is unset.
        g_holdAnalysis = false;
        SetAnalysisVolumesScanner(nullptr);
        SetDupHashAlgorithmForTest(nullptr);
        UnitsDestroy(window);
        ClearWindowUnits();
        g_dupFindView.Reset();
        g_analysisView.Reset();
        ClearAnalysisMailbox();
        for (HWND b : g_filterButtons)
            if (IsWindow(b)) DestroyWindow(b);
        g_filterButtons.clear();
        g_filterButtonWidths.clear();
        DestroyWindow(window);
        g_hMainWnd = nullptr;
        g_hScopeCombo = nullptr;
        g_appMode = savedMode;
        testfx::InstallVolumes({});
        g_languageChangedHandler = savedHandler;
        g_languageSwitchHooks = savedSwitchHooks;
        g_filterConflictQuestion = savedQuestion;
        // English texts are loaded again, so later tests do not start with the Chinese UI.
        LoadUiLanguageTexts(L"en-us");
        SetConfigDirOverride(L"");
    }
};

}  // namespace

TEST_F(ViewLanguage, EveryViewStateFollowsASwitch) {
    const Case cases[] = {
        {L"duplicates, idle", kAppModeDuplicates,
         [](HWND w) {
             g_dupFindView.Reset();  // the drive chosen below is new to the view
             // Selects the first drive and sends the CBN_SELCHANGE notification the combo would
             // produce.
             SendMessageW(GetDupControls().driveCombo, CB_SETCURSEL, 0, 0);
             DuplicatesWindowUnit().OnCommand(w, IDC_DUP_DRIVE_COMBO, CBN_SELCHANGE, GetDupControls().driveCombo);
         },
         DupViewTexts,
         {{L"Dup_HintStart", L"选择磁盘后点击“扫描”", L"Select a drive and click Scan"}}},
        {L"duplicates, scan cancelled", kAppModeDuplicates,
         [](HWND) {
             g_dupFindView.Reset();
             // The cancel is reported with the current scan generation number.
             ReportDupScanCancelled(g_dupScanGeneration.load(), nullptr);
         },
         DupViewTexts, {{L"Dup_StatusCancelled", L"扫描已取消", L"Scan cancelled"}}},
        {L"duplicates, scan failed", kAppModeDuplicates,
         [](HWND) {
             // An unknown hash algorithm name makes the scan fail with the hash-unavailable
             // status. The real algorithm is restored once the scan and all its tasks have ended.
             SetDupHashAlgorithmForTest(L"NO-SUCH-HASH");
             ASSERT_TRUE(StartDupFindScanFor(nullptr, true, L'T', DupCompareMode::Exact));
             ASSERT_TRUE(WaitUntil([] { return !g_dupFindView.running.load() && RunningDupScanTasks() == 0; }));
             SetDupHashAlgorithmForTest(nullptr);
         },
         DupViewTexts,
         {{L"Dup_StatusHashUnavailable", L"扫描失败：无法使用系统的 SHA-256 哈希。",
           L"Scan failed: the system's SHA-256 hashing is not available."}}},
        {L"duplicates, finished without groups", kAppModeDuplicates,
         [](HWND) {
             g_dupFindView.Reset();
             // Empty results with false produce the no-duplicates text.
             g_dupFindView.SetResults({}, false);
         },
         DupViewTexts, {{L"Dup_NoResults", L"未找到重复文件", L"No duplicate files found"}}},
        {L"duplicates, scanning", kAppModeDuplicates,
         [](HWND) {
             g_dupFindView.Reset();
             // running is set so the view paints the phase line. The case's leave clears it again.
             g_dupFindView.running = true;
             DupReportPhase(&g_dupFindView, 4, 10, 360);
         },
         DupViewTexts, {{L"Dup_PhaseQuick", L"快速哈希比较", L"Quick hash compare"}},
         [](HWND) { g_dupFindView.running = false; }},
        {L"analysis, no drive to scan", kAppModeAnalysis, [](HWND w) { StartDiskAnalysisScan(w, true); },
         AnalysisViewTexts, {{L"Analysis_NeedDrive", L"请选择一个磁盘", L"Please select a drive"}}},
        {L"analysis, scanning", kAppModeAnalysis,
         [](HWND w) { StartAnalysisOfT(w, true); },
         AnalysisViewTexts, {{L"Analysis_ScanningMft", L"正在扫描 MFT...", L"Scanning MFT..."}},
         [](HWND w) { FinishAnalysisScan(w); }},
        {L"analysis, scan failed", kAppModeAnalysis,
         [](HWND w) {
             // Unheld, the scanner returns at once with nothing analysed, and the view is expected
             // to end up failed.
             StartAnalysisOfT(w, false);
             FinishAnalysisScan(w);
             ASSERT_TRUE(g_analysisView.failed.load());
         },
         AnalysisViewTexts, {{L"Analysis_ScanFailed", L"磁盘分析失败", L"Disk analysis failed"}}},
        // Shown while the search is: the drive rows and the ring keep names of their own.
        {L"analysis, all disks analysed (switched in another mode)", kAppModeSearch,
         [](HWND) {
             // Two analysed drives, T: and U:, with captions filled, so the view shows drive rows
             // and the all-disks entry.
             std::vector<std::unique_ptr<DriveAnalysis>> drives;
             for (wchar_t letter : {L'T', L'U'}) {
                 drives.push_back(atest::Tree().File(300, 5, L"x.bin", 100 + letter).Drive(letter));
                 FillDriveAnalysisCaptions(drives.back().get(), std::wstring(1, letter) + L":\\", L"NTFS");
             }
             atest::ShowDrives(std::move(drives), true);
         },
         AnalysisViewTexts,
         {{L"Drive_LocalDiskOnly", L"本地磁盘", L"Local Disk"}, {L"Analysis_AllDisks", L"全部磁盘", L"All Disks"}}},
        {L"search scope, Desktop chosen", kAppModeSearch,
         [](HWND) {
             FillSearchScopeCombo();
             // The case expects the Desktop entry at index 1 of the filled combo.
             SendMessageW(g_hScopeCombo, CB_SETCURSEL, 1, 0);
         },
         [] {
             wchar_t text[128] = {};
             const LRESULT sel = SendMessageW(g_hScopeCombo, CB_GETCURSEL, 0, 0);
             // Reads the text of the current selection into a 128-character buffer.
             SendMessageW(g_hScopeCombo, CB_GETLBTEXT, static_cast<WPARAM>(sel), reinterpret_cast<LPARAM>(text));
             return std::vector<std::wstring>{text};
         },
         {{L"Scope_Desktop", L"桌面", L"Desktop"}}},
        {L"content-search file types, picker open", kAppModeSearch, [](HWND w) { ShowContentExtPicker(w, false); },
         [] { return WindowTexts(g_contentExtPickerWnd); },
         {{L"ContentExt_Title", L"选择内容搜索的文件类型", L"Choose content-search file types"},
          {L"Button_OK", L"确定", L"OK"}},
         [](HWND) { CloseContentExtPicker(); }},
    };
    // Each case starts from the Chinese UI. The texts are resolved before and after the switch, so
    // both the "before" and the "after" checks use what each language really yields.
    for (const Case& c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        SetUiLanguage(L"zh-cn");
        g_appMode = c.mode;
        c.enter(window);
        std::vector<std::wstring> before;
        for (const Text& t : c.texts) before.push_back(TrW(t.key, t.chinese, t.english));
        // Only the first text is checked before the switch. read runs a second time only to build
        // the failure message.
        EXPECT_TRUE(Contains(c.read(), before[0])) << Narrow(Join(c.read()));  // the state shows its text

        SetUiLanguage(L"en-us");
        const std::vector<std::wstring> shown = c.read();
        for (size_t i = 0; i < c.texts.size(); ++i) {
            const std::wstring after = TrW(c.texts[i].key, c.texts[i].chinese, c.texts[i].english);
            // If a key gave the same text in both languages, the checks below could pass without
            // any switch, so this guards the case itself.
            ASSERT_NE(before[i], after);
            EXPECT_TRUE(Contains(shown, after)) << Narrow(after) << " in " << Narrow(Join(shown));
            EXPECT_FALSE(Contains(shown, before[i])) << Narrow(before[i]) << " in " << Narrow(Join(shown));
        }
        // Runs before the next case switches back to Chinese, so no scan, flag or window carries
        // over.
        c.leave(window);
    }
}

// The scan's progress line in the UI's language: a file read for seconds ("stuck") and the files
// given up after a time-out, in every language, never the Chinese text in another UI.
TEST_F(ViewLanguage, ScanProgressLineSpeaksTheUiLanguage) {
    g_appMode = kAppModeDuplicates;
    g_dupFindView.Reset();
    g_dupFindView.running = true;
    DupReportPhase(&g_dupFindView, 4, 10, 360);
    g_dupFindView.timeoutCount = 2;
    g_dupFindView.SetWorkerFile(0, L"T:\\slow\\sparse-a.img");
    // The worker's start tick is set 29 s in the past, so the painted age is at least 29 s.
    g_dupFindView.slotStartTick[0] = GetTickCount64() - 29000;
    struct Expected {
        const wchar_t* code;
        const wchar_t* stuckFormat;  // with the file's age in seconds
        std::wstring skipped;
    };
    const Expected cases[] = {
        {L"zh-cn", L"卡住 %ds · sparse-a.img", L"  跳过2"},
        {L"en-us", L"Stuck %ds · sparse-a.img", L"  skipped 2"},
        {L"de-de", L"Hängt seit %d s · sparse-a.img", L"  2 übersprungen"},
    };
    for (const Expected& e : cases) {
        SetUiLanguage(e.code);
        const std::vector<std::wstring> shown = DupViewTexts();
        // The age is read while painting: 29 s, or a few more on a slow machine.
        bool stuckShown = false;
        // Tries ages 29 to 40, because time passes between setting the tick and painting.
        for (int age = 29; age <= 40 && !stuckShown; ++age) {
            wchar_t stuck[96];
            // Gives, for example, "Stuck 29s · sparse-a.img" for en-us.
            _snwprintf(stuck, 96, e.stuckFormat, age);
            stuckShown = Contains(shown, stuck);
        }
        EXPECT_TRUE(stuckShown) << Narrow(e.code) << ": " << Narrow(Join(shown));
        EXPECT_TRUE(Contains(shown, e.skipped)) << Narrow(e.code) << ": " << Narrow(Join(shown));
        // In every other UI, neither Chinese word may appear anywhere in the progress line.
        if (std::wstring(e.code) != L"zh-cn") {
            EXPECT_FALSE(Contains(shown, L"卡住")) << Narrow(Join(shown));
            EXPECT_FALSE(Contains(shown, L"跳过")) << Narrow(Join(shown));
        }
    }
    // Clears the worker slot and the running flag, so TearDown and later tests do not see a scan
    // in progress.
    g_dupFindView.ClearWorkerFile(0);
    g_dupFindView.running = false;
}

// The colour picker is modal: the switch happens while its loop runs (as from the main window's
// language menu while the picker is open over the Settings Center).
TEST_F(ViewLanguage, AnOpenColourPickerFollowsASwitch) {
    // Static, because the timer callback is a captureless lambda passed as a TIMERPROC and so
    // cannot capture locals.
    static std::vector<std::wstring> before, after;
    before.clear();
    after.clear();
    // A thread timer without a window fires once, from the picker's modal loop, 50 ms after it
    // starts. KillTimer stops it from firing again.
    SetTimer(nullptr, 0, 50, [](HWND, UINT, UINT_PTR id, DWORD) {
        KillTimer(nullptr, id);
        HWND picker = GetLiveColorPickerWindow();
        // If no picker is open, the callback returns without switching, and the "before" checks
        // below fail.
        if (!picker) return;
        before = WindowTexts(picker);
        SetUiLanguage(L"en-us");
        after = WindowTexts(picker);
        // Closing is posted after the switch, so the modal loop ends and ShowLiveColorPicker
        // returns.
        PostMessageW(picker, WM_CLOSE, 0, 0);
    });
    const Text texts[] = {{L"Settings_ColorPickerTitle", L"实时配色 - ", L"Live color - "},
                          {L"Button_OK", L"确定", L"OK"},
                          {L"Button_Cancel", L"取消", L"Cancel"}};
    std::vector<std::wstring> chinese;
    // The Chinese texts are resolved now, while the UI is still Chinese from SetUp.
    for (const Text& t : texts) chinese.push_back(TrW(t.key, t.chinese, t.english));
    EXPECT_FALSE(ShowLiveColorPicker(nullptr, 0));  // closed: the colour is put back
    for (size_t i = 0; i < std::size(texts); ++i) {
        const std::wstring english = TrW(texts[i].key, texts[i].chinese, texts[i].english);
        // Guards against a key that reads the same in both languages.
        ASSERT_NE(chinese[i], english);
        EXPECT_TRUE(Contains(before, chinese[i])) << Narrow(Join(before));
        EXPECT_TRUE(Contains(after, english)) << Narrow(Join(after));
        EXPECT_FALSE(Contains(after, chinese[i])) << Narrow(Join(after));
    }
}
