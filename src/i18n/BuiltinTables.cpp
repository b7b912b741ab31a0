// The 13 built-in language tables, the key groups and the key aliases.
#include <atomic>
#include <utility>

#include "i18n/I18n.h"
#include "i18n/I18nInternal.h"

// Built-in tables keyed by language code. They are filled once by BuildAllTables: 13 entries are
// built in locals and moved in at the end. If the build throws before that point, this map keeps
// whatever it held before. std::map nodes keep their addresses when other entries are inserted, so
// g_englishTable and g_chineseTable can point into it.
std::map<std::wstring, TextTable> g_builtinTextTables;
// Maps a dotted key to the underscore key that carries its text. Six entries are added, for
// example "app.name" → "App_Name". It is filled together with g_builtinTextTables, under the same
// lock.
std::unordered_map<std::wstring, std::wstring> g_textKeyAliases;

namespace {

// Serializes the one-time build so that two threads calling EnsureBuiltinLanguageTables together
// cannot both run BuildAllTables.
std::mutex g_buildMutex;
// Set to true only after both global maps and both table pointers are assigned. It is stored with
// release and read with acquire, so a thread that sees true also sees the filled maps.
std::atomic<bool> g_tablesBuilt{false};
// Points at the "en-us" entry of g_builtinTextTables. It stays nullptr until the first build
// finishes, which is why EnglishTable() calls EnsureBuiltinLanguageTables first.
const TextTable* g_englishTable = nullptr;
const TextTable* g_chineseTable = nullptr;

// Overlays a language's key/text list onto a table. operator[] inserts a missing key or overwrites
// an existing one, so a key listed twice ends with its last text. Keys the language does not list
// keep whatever the table already held, usually the English text.
void SetTexts(TextTable& table, const i18n_detail::LanguageTexts& texts) {
    for (size_t i = 0; i < texts.textCount; ++i) table[texts.texts[i].key] = texts.texts[i].text;
}

// Pairs keys by position: keys[i] gets texts[i]. texts must hold at least keys.size() entries, and
// its order must follow the key list exactly. Inserting one entry shifts every later text onto the
// wrong key.
void SetGroup(TextTable& table, const std::vector<std::wstring>& keys,
              const wchar_t* const* texts) {
    for (size_t i = 0; i < keys.size(); ++i) table[keys[i]] = texts[i];
}

// Expands the index pack 0..N-1 into t[0], t[1], … so the pointer array can be passed as the
// separate parameters that AddSettingsTexts declares.
template <size_t... I>
void CallAddSettings(TextTable& table, const wchar_t* const* t, std::index_sequence<I...>) {
    AddSettingsTexts(table, t[I]...);
}

template <size_t... I>
void CallAddAnalysis(TextTable& table, const wchar_t* const* t, std::index_sequence<I...>) {
    AddAnalysisTexts(table, t[I]...);
}

// A null settings pointer means the language has no settings group, and the table keeps its
// earlier texts for those keys. The 29 here must equal the parameter count of AddSettingsTexts and
// the length of GetSettingsGroupKeys.
void AddSettings(TextTable& table, const i18n_detail::LanguageTexts& texts) {
    if (texts.settings) CallAddSettings(table, texts.settings, std::make_index_sequence<29>());
}

// Same pattern for the analysis group. The 42 must equal the parameters of AddAnalysisTexts and
// the entries of GetAnalysisGroupKeys.
void AddAnalysis(TextTable& table, const i18n_detail::LanguageTexts& texts) {
    if (texts.analysis) CallAddAnalysis(table, texts.analysis, std::make_index_sequence<42>());
}

// Starting from a full copy of English gives the result every English key. Any key the language
// does not translate falls back to the English text.
TextTable BuildFromEnglish(const TextTable& english, const i18n_detail::LanguageTexts& texts) {
    TextTable table = english;
    SetTexts(table, texts);
    return table;
}

// Every table is built in locals and published only at the end. A failure partway leaves the
// globals as they were, and g_tablesBuilt is not set, so the next call tries again.
void BuildAllTables() {
    using namespace i18n_detail;
    // English is the base for every other table, so it must be complete before any copy is made.
    TextTable en = BuildEnglishTextTable();

    // zh-cn is English plus the simplified Chinese list. It gets no settings or analysis group
    // pass here, so for those keys it holds what its text list or the English table gives.
    TextTable zhCn = en;
    const LanguageTexts zhCnTexts = ChineseSimplifiedTexts();
    SetTexts(zhCn, zhCnTexts);

    // Each builder already copies en and overlays that language's text list. The order here must
    // match builderTexts, because index i pairs the two arrays in the loops below.
    std::pair<const wchar_t*, TextTable> builders[] = {
        {L"de-de", BuildGermanTextTable(en)},    {L"ja-jp", BuildJapaneseTextTable(en)},
        {L"fr-fr", BuildFrenchTextTable(en)},    {L"ko-kr", BuildKoreanTextTable(en)},
        {L"es-es", BuildSpanishTextTable(en)},   {L"ru-ru", BuildRussianTextTable(en)},
        {L"no-no", BuildNorwegianTextTable(en)}, {L"ar-sa", BuildArabicTextTable(en)},
    };
    // The same eight languages in the same order as builders. Each *Texts() call returns pointers
    // to static arrays, so calling it a second time here only repeats those pointers.
    const LanguageTexts builderTexts[] = {GermanTexts(),  JapaneseTexts(), FrenchTexts(),
                                          KoreanTexts(),  SpanishTexts(),  RussianTexts(),
                                          NorwegianTexts(), ArabicTexts()};
    // The group passes run after the text lists, so a group text replaces any text the language's
    // list gave for the same key.
    for (size_t i = 0; i < 8; ++i) AddSettings(builders[i].second, builderTexts[i]);

    // zh-tw starts from the finished zh-cn table, not from English. A key that the traditional
    // list leaves out shows the simplified text, or English where zh-cn has none.
    TextTable zhTw = zhCn;
    const LanguageTexts zhTwTexts = ChineseTraditionalTexts();
    SetTexts(zhTw, zhTwTexts);
    AddSettings(zhTw, zhTwTexts);

    // pt-br and it-it are not in builders. They are built here the same way, then get their
    // settings and analysis groups below.
    const LanguageTexts ptTexts = PortugueseTexts();
    TextTable ptBr = BuildFromEnglish(en, ptTexts);
    AddSettings(ptBr, ptTexts);
    const LanguageTexts itTexts = ItalianTexts();
    TextTable itIt = BuildFromEnglish(en, itTexts);
    AddSettings(itIt, itTexts);

    // The analysis groups go after the settings groups. The two key lists share no key, so this
    // order changes no result; what matters is that both come after the text lists.
    for (size_t i = 0; i < 8; ++i) AddAnalysis(builders[i].second, builderTexts[i]);
    AddAnalysis(ptBr, ptTexts);
    AddAnalysis(itIt, itTexts);
    // zh-tw sets its analysis texts one by one (it does not go through AddAnalysisTexts).
    if (zhTwTexts.analysis) SetGroup(zhTw, GetAnalysisGroupKeys(), zhTwTexts.analysis);

    // emplace does not overwrite, so if a code were added twice the first table would stay. All 13
    // codes here are distinct.
    std::map<std::wstring, TextTable> tables;
    tables.emplace(L"en-us", en);
    tables.emplace(L"zh-cn", zhCn);
    tables.emplace(L"zh-tw", zhTw);
    // The builder tables are moved, not copied. After this line builders holds empty tables and
    // must not be read.
    for (auto& [code, table] : builders) tables.emplace(code, std::move(table));
    tables.emplace(L"pt-br", std::move(ptBr));
    tables.emplace(L"it-it", std::move(itIt));

    // Feature texts come with all 13 translations in one row.
    const std::vector<std::wstring>& codes = GetBuiltinLanguageCodes();
    size_t featureCount = 0;
    // The count comes back through the out parameter. The returned array holds that many rows,
    // each with one key and one text per language.
    const FeatureText* features = SettingsToolTexts(featureCount);
    // Column c of a row belongs to codes[c], in GetBuiltinLanguageCodes order, not in the map's
    // sorted order. For example, en-us is codes[2], so it gets texts[2], and ar-sa gets texts[12].
    // operator[] would create an empty table for an unknown code, but all 13 codes were inserted
    // above. These rows overwrite any earlier text for the same key in every table.
    for (size_t i = 0; i < featureCount; ++i)
        for (size_t c = 0; c < codes.size() && c < 13; ++c) tables[codes[c]][features[i].key] = features[i].texts[c];

    // The alias targets are keys whose texts are set in the tables, so a lookup can swap a dotted
    // key for its target.
    std::unordered_map<std::wstring, std::wstring> aliases;
    aliases.emplace(L"app.name", L"App_Name");
    aliases.emplace(L"menu.homepage", L"Menu_Homepage");
    aliases.emplace(L"menu.language", L"Menu_Language");
    aliases.emplace(L"menu.features", L"Menu_Features");
    aliases.emplace(L"dialog.title.error", L"MsgTitle_Error");
    aliases.emplace(L"dialog.title.information", L"MsgTitle_Information");

    // The locals are moved in only after every table is complete, so readers never see a
    // half-built map.
    g_builtinTextTables = std::move(tables);
    g_textKeyAliases = std::move(aliases);
    // at() throws if a code were missing; both codes were emplaced above. The pointers are taken
    // after the move, so they refer to nodes in the global map, not in the moved-from local.
    g_englishTable = &g_builtinTextTables.at(L"en-us");
    g_chineseTable = &g_builtinTextTables.at(L"zh-cn");
}

}  // namespace

// Double-checked initialization: only the first caller, or a caller after a failed build, takes
// the lock and builds. Every later call returns at the first check.
void EnsureBuiltinLanguageTables() {
    // The acquire load pairs with the release store below. A true result guarantees the tables and
    // pointers written by the builder are visible to this thread.
    if (g_tablesBuilt.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(g_buildMutex);
    // A relaxed load is enough here because the mutex already orders this read after any earlier
    // builder's writes. It stops a second waiting thread from building again.
    if (g_tablesBuilt.load(std::memory_order_relaxed)) return;
    BuildAllTables();  // an exception leaves both maps empty; the next call builds again
    // The flag is stored only after a successful build. If BuildAllTables throws, the flag stays
    // false and the lock is released as the stack unwinds.
    g_tablesBuilt.store(true, std::memory_order_release);
}

// Builds English straight from its key/text list. Unlike SetTexts, emplace keeps the first text
// when a key appears twice.
TextTable BuildEnglishTextTable() {
    size_t count = 0;
    const i18n_detail::TextPair* texts = i18n_detail::EnglishTexts(count);
    TextTable table;
    // A load factor of 1.0 lets the table rehash once the element count reaches the bucket count.
    // Copies made from this table start with the same setting.
    table.max_load_factor(1.0f);
    for (size_t i = 0; i < count; ++i) table.emplace(texts[i].key, texts[i].text);
    return table;
}

// Each language builder copies the given English table and overlays that language's text list.
// Group texts are added later by BuildAllTables, not here.
TextTable BuildGermanTextTable(const TextTable& english) {
    return BuildFromEnglish(english, i18n_detail::GermanTexts());
}
TextTable BuildJapaneseTextTable(const TextTable& english) {
    return BuildFromEnglish(english, i18n_detail::JapaneseTexts());
}
TextTable BuildFrenchTextTable(const TextTable& english) {
    return BuildFromEnglish(english, i18n_detail::FrenchTexts());
}
TextTable BuildKoreanTextTable(const TextTable& english) {
    return BuildFromEnglish(english, i18n_detail::KoreanTexts());
}
TextTable BuildSpanishTextTable(const TextTable& english) {
    return BuildFromEnglish(english, i18n_detail::SpanishTexts());
}
TextTable BuildRussianTextTable(const TextTable& english) {
    return BuildFromEnglish(english, i18n_detail::RussianTexts());
}
TextTable BuildNorwegianTextTable(const TextTable& english) {
    return BuildFromEnglish(english, i18n_detail::NorwegianTexts());
}
TextTable BuildArabicTextTable(const TextTable& english) {
    return BuildFromEnglish(english, i18n_detail::ArabicTexts());
}

// Takes the 29 settings texts as separate arguments and writes them by position. t1 goes to
// Button_Close and t29 to Settings_HotkeyFailedShort, following GetSettingsGroupKeys.
void AddSettingsTexts(TextTable& table, const wchar_t* t1, const wchar_t* t2, const wchar_t* t3,
                      const wchar_t* t4, const wchar_t* t5, const wchar_t* t6, const wchar_t* t7,
                      const wchar_t* t8, const wchar_t* t9, const wchar_t* t10, const wchar_t* t11,
                      const wchar_t* t12, const wchar_t* t13, const wchar_t* t14,
                      const wchar_t* t15, const wchar_t* t16, const wchar_t* t17,
                      const wchar_t* t18, const wchar_t* t19, const wchar_t* t20,
                      const wchar_t* t21, const wchar_t* t22, const wchar_t* t23,
                      const wchar_t* t24, const wchar_t* t25, const wchar_t* t26,
                      const wchar_t* t27, const wchar_t* t28, const wchar_t* t29) {
    // The array restores positional order so SetGroup can pair texts[i] with key i.
    const wchar_t* const texts[] = {t1,  t2,  t3,  t4,  t5,  t6,  t7,  t8,  t9,  t10,
                                    t11, t12, t13, t14, t15, t16, t17, t18, t19, t20,
                                    t21, t22, t23, t24, t25, t26, t27, t28, t29};
    SetGroup(table, GetSettingsGroupKeys(), texts);
}

// Same scheme for the 42 analysis texts. t1 goes to Menu_SwitchToAnalysis and t42 to
// Analysis_CountUnit, following GetAnalysisGroupKeys.
void AddAnalysisTexts(TextTable& table, const wchar_t* t1, const wchar_t* t2, const wchar_t* t3,
                      const wchar_t* t4, const wchar_t* t5, const wchar_t* t6, const wchar_t* t7,
                      const wchar_t* t8, const wchar_t* t9, const wchar_t* t10, const wchar_t* t11,
                      const wchar_t* t12, const wchar_t* t13, const wchar_t* t14,
                      const wchar_t* t15, const wchar_t* t16, const wchar_t* t17,
                      const wchar_t* t18, const wchar_t* t19, const wchar_t* t20,
                      const wchar_t* t21, const wchar_t* t22, const wchar_t* t23,
                      const wchar_t* t24, const wchar_t* t25, const wchar_t* t26,
                      const wchar_t* t27, const wchar_t* t28, const wchar_t* t29,
                      const wchar_t* t30, const wchar_t* t31, const wchar_t* t32,
                      const wchar_t* t33, const wchar_t* t34, const wchar_t* t35,
                      const wchar_t* t36, const wchar_t* t37, const wchar_t* t38,
                      const wchar_t* t39, const wchar_t* t40, const wchar_t* t41,
                      const wchar_t* t42) {
    const wchar_t* const texts[] = {t1,  t2,  t3,  t4,  t5,  t6,  t7,  t8,  t9,  t10, t11,
                                    t12, t13, t14, t15, t16, t17, t18, t19, t20, t21, t22,
                                    t23, t24, t25, t26, t27, t28, t29, t30, t31, t32, t33,
                                    t34, t35, t36, t37, t38, t39, t40, t41, t42};
    SetGroup(table, GetAnalysisGroupKeys(), texts);
}

// The order of these 13 codes sets the column each language reads in a feature row. Reordering
// them moves translations between languages; adding a 14th code gets no column because of the c <
// 13 cap.
const std::vector<std::wstring>& GetBuiltinLanguageCodes() {
    // A function-local static is built once, on the first call, and that start-up is thread-safe
    // under the language rules. Every later call returns the same vector.
    static const std::vector<std::wstring> kCodes = {
        L"zh-cn", L"zh-tw", L"en-us", L"ja-jp", L"ko-kr", L"de-de", L"fr-fr",
        L"es-es", L"pt-br", L"it-it", L"ru-ru", L"no-no", L"ar-sa"};
    return kCodes;
}

// The menu group keys. Each call returns the same static vector.
const std::vector<std::wstring>& GetMenuGroupKeys() {
    static const std::vector<std::wstring> kKeys = {
        L"Name", L"LanguageIsChinese", L"TrayTip", L"Menu_Homepage", L"Menu_Language",
        L"Menu_OpenLanguageFolder", L"Menu_Enable", L"Menu_Disable", L"Menu_InitialSearch",
        L"Menu_InitialSearchToggle", L"Menu_Features", L"Menu_AutoStart", L"Menu_SetHotkey",
        L"Menu_ClearRecent", L"Menu_ShowMainWindow", L"Menu_Exit", L"Menu_FilterLayoutSidebar",
        L"Menu_FilterLayoutTopbar", L"Menu_ResultGridLinesToggle", L"Menu_Open",
        L"Menu_OpenContainingFolder", L"Menu_Properties", L"Menu_SystemContext", L"Menu_Copy",
        L"Menu_Cut", L"Menu_CopyFullPath", L"Menu_RenameF2", L"Menu_MoveToRecycleDelete",
        L"Menu_DeletePermanentShiftDelete", L"Menu_RunAsAdmin", L"Menu_OpenFilterConfig",
        L"Menu_ResetFilterTags", L"Menu_GlobalTrimToggle", L"Menu_ThemeToggle", L"Filter.0",
        L"Filter.1", L"Filter.2", L"Filter.3", L"Filter.4", L"Filter.5", L"Filter.6", L"Filter.7",
        L"Filter_Folders", L"LanguageChanged", L"Menu_SetHotkeyForegroundExe",
    };
    return kKeys;
}

// The title group holds both dotted and underscore forms, such as "app.name" and "App_Name". The
// alias map links those two.
const std::vector<std::wstring>& GetTitleGroupKeys() {
    static const std::vector<std::wstring> kKeys = {
        L"app.name", L"app.title.main", L"App_Name", L"App_TitleMain", L"App_TitleMainLower",
        L"App_FilterTitlePrefix", L"App_FilterTitleHitsSeparator",
    };
    return kKeys;
}

// The main-window group: view and sort menus, message titles, status lines, column headers and
// format strings.
const std::vector<std::wstring>& GetMainGroupKeys() {
    static const std::vector<std::wstring> kKeys = {
        L"Menu_RefreshNonNtfs", L"Menu_View", L"Menu_ViewList", L"Menu_ViewSmallIcons",
        L"Menu_ViewLargeIcons", L"Menu_Sort", L"Menu_SortByName", L"Menu_SortBySize",
        L"Menu_SortByModified", L"Menu_SortByCreated", L"Menu_SortByType", L"Menu_SortByPath",
        L"MsgTitle_Information", L"MsgTitle_Error", L"MsgTitle_Completed",
        L"MsgTitle_ConfirmDelete", L"MsgTitle_ConfirmReset", L"MsgTitle_LanguageSwitchConflict",
        L"Status_InitialSearchOn", L"Status_InitialSearchOff", L"Status_GlobalTrimOn",
        L"Status_GlobalTrimOff", L"Status_GridLinesOn", L"Status_GridLinesOff",
        L"Msg_AdminRequired", L"Drive_LocalDiskPrefix", L"Msg_LanguageSwitchFilterConflict",
        L"Common_All", L"Common_Custom", L"Time_Today", L"Time_7Days", L"Time_30Days",
        L"Time_RangeDefault", L"Status_HotkeyCaptureHint", L"Msg_HotkeyNeedModifier",
        L"Msg_HotkeyRegisterFailed", L"Msg_HotkeySetPrefix", L"Log_RefreshNonNtfsPrefix",
        L"Log_NoNonNtfsForRefresh", L"Log_ResultOk", L"Log_ResultFail", L"Scope_Desktop",
        L"Msg_RenameInvalidChars", L"Msg_RenameFailedFormat", L"Status_ContentSearchCanceled",
        L"Header_RowNumber", L"Header_Name", L"Header_Size", L"Header_Modified", L"Header_Created",
        L"Header_Type", L"Header_Path", L"Status_IndexNotReadyRetry",
        L"Status_FilteredFilesStartScanFmt", L"Status_ScanningProgressFmt",
        L"Status_PrewarmSortingDisabled", L"Status_HydrateProgressFmt",
        L"Msg_DeleteSingleConfirmPrefix", L"Msg_DeleteMultiConfirmPrefix",
        L"Msg_DeleteMultiConfirmSuffix", L"Msg_DeleteFailedCountFmt", L"Msg_RecycleDeleteFailed",
        L"Msg_CopyClipboardFailed", L"Status_InitializingIndex", L"Status_InitIncompleteRetry",
        L"Status_BackgroundStartupCompleted", L"Status_NewDiskDetected",
        L"Status_DriveEjectDetected", L"Status_DriveRemoved", L"Status_NtfsIndexRemoved",
        L"Status_RefreshNonNtfsPrefix", L"Status_RefreshNonNtfsSingleSuffix",
        L"Status_RefreshNonNtfsFailedMid", L"Status_RefreshNonNtfsFailedSuffix",
        L"Status_RefreshNonNtfsFailed", L"Title_SearchPartialFmt", L"Title_SearchFinalFmt",
        L"Status_SearchingShowingPrefix", L"Status_SearchingShowingSuffix",
        L"Status_FilterApplyingPrefix", L"Status_FilterApplyingSuffix", L"Status_FilterHitsPrefix",
        L"Status_FilterHitsMid", L"Status_RefreshingAllNonNtfs", L"Msg_ResetFilterConfirm",
        L"Msg_ResetComplete", L"Msg_AlreadyRunningPrefix", L"Msg_AlreadyRunningSuffix",
        L"Status_InitializingSimple", L"Status_HotkeyCaptureHintFgExe", L"Msg_HotkeySetPrefixFgExe",
        L"Msg_HotkeyConflict", L"Msg_ForegroundExeOpenFailed",
    };
    return kKeys;
}

// Position matters: entry i is paired with the settings text at index i of each language's
// settings array. The 29 entries must match make_index_sequence<29> and AddSettingsTexts.
const std::vector<std::wstring>& GetSettingsGroupKeys() {
    static const std::vector<std::wstring> kKeys = {
        L"Button_Close", L"Theme_Light", L"Theme_Dark", L"Menu_ContentSizeNoLimit",
        L"Settings_Title", L"Settings_Language", L"Settings_Theme", L"Settings_UseSidebarLayout",
        L"Settings_ContentMaxSize", L"Settings_ContentThreads", L"Settings_Auto",
        L"Settings_ChangeHotkey", L"Settings_HotkeyTip", L"Settings_OpenZipExts",
        L"Settings_OpenZipPatterns", L"Settings_Cat1", L"Settings_Cat2", L"Settings_Cat3",
        L"Settings_Cat4", L"Settings_Cat5", L"Settings_Cat6", L"Settings_Saved",
        L"Settings_ThemeChanged", L"Settings_RecentCleared", L"Settings_LanguageChanged",
        L"Settings_HotkeyWaiting", L"Settings_HotkeyNeedModifierShort",
        L"Settings_HotkeyConflictShort", L"Settings_HotkeyFailedShort",
    };
    return kKeys;
}

// Position matters: entry i is paired with the analysis text at index i. The 42 entries must match
// make_index_sequence<42>, AddAnalysisTexts and the zh-tw SetGroup call.
const std::vector<std::wstring>& GetAnalysisGroupKeys() {
    static const std::vector<std::wstring> kKeys = {
        L"Menu_SwitchToAnalysis", L"Status_SwitchedToAnalysis", L"Status_SwitchedToSearch",
        L"Analysis_Rescan", L"Analysis_StartScan", L"Analysis_ScanningBtn", L"Analysis_DriveAll",
        L"Analysis_DriveLabel", L"Analysis_BackToSearch", L"Analysis_ToolbarTitle",
        L"Analysis_ScanningMft", L"Analysis_ScanDoneFmt", L"Analysis_ScanFailed",
        L"Analysis_NeedDrive", L"Analysis_Up", L"Analysis_ScanningAll", L"Analysis_ScanDoneSimple",
        L"Analysis_Path", L"Analysis_Used", L"Analysis_Free", L"Analysis_Total",
        L"Analysis_Analyzed", L"Analysis_AllDisks", L"Analysis_AllDisksTitle",
        L"Analysis_StoryTitle", L"Analysis_Pct", L"Analysis_Size", L"Analysis_ByType",
        L"Analysis_ClickExpand", L"Analysis_NoExtStats", L"Analysis_NoItems",
        L"Analysis_NoSunburst", L"Analysis_ScanningWait", L"Analysis_SelectDriveHint",
        L"Analysis_ScanFailedShort", L"Analysis_Other", L"Analysis_OtherFmt",
        L"Analysis_ClickCenterBack", L"Analysis_ClickEnter", L"Analysis_Selected",
        L"Analysis_NoExt", L"Analysis_CountUnit",
    };
    return kKeys;
}

// Keys for the select-all command, extra analysis columns, two settings toggles and the
// duplicate-file view with its scan phases, modes and status formats.
const std::vector<std::wstring>& GetRestGroupKeys() {
    static const std::vector<std::wstring> kKeys = {
        L"Menu_SelectAll", L"Analysis_FolderCol", L"Analysis_ExtCol", L"Analysis_AutoSelectDrive",
        L"Analysis_DesktopHint", L"Settings_AlwaysOnTop", L"Settings_ShowRecentOpens",
        L"Menu_SwitchToDup", L"Status_SwitchedToDup", L"Dup_Title", L"Dup_ListHeader",
        L"Dup_NoResults", L"Dup_HintStart", L"Dup_DriveAll", L"Dup_Scan", L"Dup_Rescan",
        L"Dup_Scanning", L"Dup_Cancel", L"Dup_Pause", L"Dup_Resume", L"Dup_Paused",
        L"Dup_CurrentFile", L"Dup_StatusCancelling", L"Dup_Back", L"Dup_StatusEnum",
        L"Dup_StatusEnumAll", L"Dup_StatusMft", L"Dup_StatusMftReuse", L"Dup_StatusHash",
        L"Dup_StatusHashFast", L"Dup_StatusSizeOnly", L"Dup_StatusQuickStatsFmt",
        L"Dup_StatusDoneFmt", L"Dup_StatusCacheFmt", L"Dup_StatusCancelled", L"Dup_StatusNoIndex",
        L"Dup_WasteLabel", L"Dup_WasteShort", L"Dup_GroupsChip", L"Dup_FilesChip", L"Dup_FromCache",
        L"Dup_PhaseIndex", L"Dup_PhaseMft", L"Dup_PhaseFilter", L"Dup_PhaseQuick", L"Dup_PhaseFull",
        L"Dup_PhaseCache", L"Dup_ModeSizeOnly", L"Dup_ModeFast", L"Dup_ModeExact",
        L"Dup_StatusDoneSizeFmt", L"Dup_StatusDoneFastFmt", L"Dup_StatusSizeOnlyFmt",
        L"Dup_ChartHeader", L"Dup_DetailHeader", L"Dup_DetailEmpty",
    };
    return kKeys;
}

// Further keys, grouped by the comments inside the list.
const std::vector<std::wstring>& GetAddedKeys() {
    static const std::vector<std::wstring> kKeys = {
        L"Dup_StatusFailed", L"Dup_KeepOneCopy", L"Dup_NoOtherCopy", L"Status_JournalLostReindexFmt",
        L"Status_DriveReindexedFmt", L"Status_DriveReindexFailedFmt", L"Msg_SettingsNotSaved",
        L"Settings_ColorPickerTitle", L"Settings_ColorLiveTip",
        // The Settings Center's colour page and its seventh category.
        L"Settings_Cat7", L"Settings_ColorTip", L"Settings_ColorChange", L"Settings_ColorReset",
        L"Settings_ColorPresetTitle", L"Settings_ColorPresetNone", L"Settings_OpenUiColors",
        // The content extension picker and its buttons, and messages of the content scan, the
        // file actions, the hotkeys and the duplicate scan.
        L"Button_OK", L"Button_Cancel", L"ContentExt_Title", L"ContentExt_Tip", L"ContentExt_Custom",
        L"ContentExt_Add", L"ContentExt_Delete", L"ContentExt_SelectAll", L"ContentExt_Invert",
        L"ContentExt_OpenConfig", L"ContentExt_InputHint", L"ContentExt_DeleteHint",
        L"ContentExt_DeleteConfirm", L"ContentExt_NeedOne", L"Status_ContentExtPicked",
        L"Status_ContentSearchNoCandidates", L"Status_ContentSearchIncompleteFmt", L"Status_HotkeyInUse",
        L"Status_HotkeyNone", L"Msg_RecycleFailedAskPermanentFmt", L"Msg_RenameTrailingDot",
        L"Msg_OpenManyConfirmFmt", L"Dup_PhaseSlowRetry", L"Analysis_DeleteChangedFmt",
        // The check before a delete in the duplicate view, and a scan without SHA-256.
        L"Dup_StatusCheckingFmt", L"Dup_StatusDeleteCancelled", L"Dup_StatusHashUnavailable",
        // The scan's progress line: a file read for seconds, files given up after a time-out.
        L"Dup_StuckFmt", L"Dup_SkippedFmt",
    };
    return kKeys;
}

// A short list of three keys, including Drive_LocalDiskOnly. The Arabic text list also defines
// that key.
const std::vector<std::wstring>& GetChineseOnlyKeys() {
    static const std::vector<std::wstring> kKeys = {
        L"Mode_Search", L"Mode_Analysis", L"Drive_LocalDiskOnly",
    };
    return kKeys;
}

namespace i18n_detail {

// Builds the tables on first use, so a caller never needs to call EnsureBuiltinLanguageTables
// itself. After a successful build the pointer is non-null and stays valid while
// g_builtinTextTables is not reassigned.
const TextTable* EnglishTable() {
    EnsureBuiltinLanguageTables();
    return g_englishTable;
}

const TextTable* ChineseTable() {
    EnsureBuiltinLanguageTables();
    return g_chineseTable;
}

// True when the built en-us table holds the key. en-us gets no group pass, so a group key counts
// only if the English list or a feature row defines it.
bool IsEnglishTableKey(const std::wstring& key) {
    return EnglishTable()->count(key) != 0;
}

}  // namespace i18n_detail
