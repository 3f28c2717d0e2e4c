/*
 * Turns the settings into the numbered lines of Setup.ini and back. One table, indexed by line
 * number from 0, gives each line its settings member and its spelling; writing walks the whole
 * table, while loading follows its own order and treats some lines as special cases before falling
 * back on the table. A load starts from defaults, fills a private Settings object, stops at the
 * first line that is missing or refused, and then publishes what it has. Without a file, the
 * first-start path publishes defaults, runs its windows and saves. Saving takes its values from
 * the settings store.
 */
#include "core/setup_ini.h"

#include "core/keyed_scrambler.h"
#include "core/number_text.h"
#include "core/scrambler_keys.h"
#include "core/string_list.h"
#include "core/unicode.h"

#include <algorithm>
#include <array>
#include <filesystem>
#include <type_traits>
#include <variant>

namespace zora {

namespace {

using S = Settings;
namespace fs = std::filesystem;

// The member type held in Field picks the branch when a line is read or written, and Kind picks
// the spelling within it: a bool is "True" as a Flag but "T" as a Toggle, and a string is
// converted as Text but left alone as Utf8Text.
enum class Kind {
    Reserved,   // written "False" (or empty for a text line), never read
    Flag,       // "True" / "False"
    Toggle,     // "T" / "F"
    Integer,    // must convert; kept within [min, max]
    NumberText, // kept as the text of its edit field; must convert
    Color,      // signed decimal
    Text,       // ANSI in the file, UTF-8 in the store
    Utf8Text,   // UTF-8 in the file
};

using Field = std::variant<std::monostate, bool S::*, int S::*, std::string S::*>;

struct Row {
    Kind kind = Kind::Reserved;
    Field field;
    int min = 0;
    int max = 0; // min == max: no bounds
};

Row Flag(bool S::*f) {
    return {Kind::Flag, f};
}
Row Toggle(bool S::*f) {
    return {Kind::Toggle, f};
}
Row Integer(int S::*f, int min = 0, int max = 0) {
    return {Kind::Integer, f, min, max};
}
Row NumberText(std::string S::*f) {
    return {Kind::NumberText, f};
}
// Also takes the std::int32_t colour members, which compiles only where that type is int.
Row Color(int S::*f) {
    return {Kind::Color, f};
}
Row Text(std::string S::*f) {
    return {Kind::Text, f};
}
Row Utf8Text(std::string S::*f) {
    return {Kind::Utf8Text, f};
}
Row ReservedFlag() {
    return {Kind::Reserved, std::monostate{}};
}
// Kind::Text and not Reserved, because EncodeRow writes "False" for a Reserved row and an empty
// line for a memberless row of another kind.
Row ReservedText() {
    return {Kind::Text, std::monostate{}};
}

std::array<Row, kSetupLineCount> BuildRows() {
    std::array<Row, kSetupLineCount> r;
    r[0] = ReservedFlag();
    r[1] = Flag(&S::EditorMoreStylingDefault);
    r[2] = ReservedFlag();
    r[3] = NumberText(&S::AutoCheckInterval);
    r[4] = Flag(&S::NotifyShowIcon);
    r[5] = Flag(&S::NotifyPlaySound);
    r[6] = Flag(&S::AutoCheckEnabled);
    r[7] = Flag(&S::OnlineMode);
    r[8] = Flag(&S::NeverShowHtml);
    r[9] = Text(&S::UiFontName);
    r[10] = Color(&S::EditorBackgroundColor);
    r[11] = Integer(&S::UiFontSize);
    r[12] = Flag(&S::ShowAllAsHtml);
    r[13] = Flag(&S::EditorUnicodeDefault);
    r[14] = Text(&S::LanguageName);
    r[15] = Flag(&S::NewMailsOnTop);
    r[16] = Flag(&S::AllowScripts);
    r[17] = Flag(&S::AllowActiveX);
    r[18] = Utf8Text(&S::DefaultAccountName);
    r[19] = Flag(&S::ScanDatabaseAtStart);
    r[20] = Flag(&S::DateWindowVisible);
    r[21] = Flag(&S::AutoDial);
    r[22] = Text(&S::DialConnectionName);
    r[23] = Flag(&S::AutofillAddresses);
    r[24] = Flag(&S::AddSignature);
    r[25] = Utf8Text(&S::UserPasswordLine); // bytes as they stand
    r[26] = Flag(&S::DeleteTrashOnExit);
    r[27] = ReservedFlag();
    r[28] = Flag(&S::CheckMailAtStart);
    r[29] = ReservedText();
    r[30] = Text(&S::EditorDefaultFontName);
    r[31] = Flag(&S::AlwaysAskReceipt);
    r[32] = Text(&S::SoundFileName);
    r[33] = Text(&S::CurrentFolder);
    r[34] = NumberText(&S::MarkUnreadDelay);
    r[35] = Flag(&S::MainWindowMaximized);
    r[36] = Text(&S::AttachmentOpener);
    r[37] = Flag(&S::UseSmartScan);
    r[38] = Flag(&S::LegacyFlag38);
    r[39] = Flag(&S::ShowTipsAtStart);
    r[40] = Flag(&S::AutoZipAttachments);
    r[41] = Flag(&S::AutoUnzipAttachments);
    r[42] = Integer(&S::SpamLevel, 0, 100);
    r[43] = Flag(&S::UseProxy);
    r[44] = Integer(&S::CurrentLayout, 1, 11);
    r[45] = Flag(&S::AddressListReset);
    r[46] = Flag(&S::BoldUnreadFolders);
    r[47] = Flag(&S::SaveStoreOncePerAccount);
    r[48] = Flag(&S::ShowContacts);
    r[49] = Flag(&S::ViewerWordWrap);
    r[50] = Flag(&S::MinimizeToTray);
    r[51] = Integer(&S::DateFormatIndex, 0, 2);
    r[52] = Flag(&S::TrustContactsAndRecipients);
    r[53] = Flag(&S::SpamAllExceptTrusted);
    r[54] = Flag(&S::SaveAttachmentsInFolder);
    r[55] = Text(&S::ComposeTextSize);
    r[56] = Flag(&S::AutoView);
    r[57] = Integer(&S::TickerFontSize);
    r[58] = Flag(&S::ShowContactNames);
    r[59] = Flag(&S::StartMinimized);
    r[60] = Flag(&S::AskBeforeClosingUnsaved);
    r[61] = Flag(&S::ShowAttachmentBox);
    r[62] = Flag(&S::RemoveMailsDeletedOnImap);
    r[63] = Flag(&S::AskBeforeDeleting);
    r[64] = Flag(&S::UseIPv6);
    r[65] = Flag(&S::DeleteSpamOnExit);
    r[66] = Flag(&S::DeleteOutOnExit);
    r[67] = Flag(&S::AskBeforeSendingWithoutSubject);
    r[68] = Flag(&S::UseBackgroundImage);
    r[69] = Flag(&S::AttachVCard);
    r[70] = Integer(&S::ReceiptMode, 0, 2);
    r[71] = Integer(&S::ReplyFormat, 0, 2);
    r[72] = Text(&S::BackgroundImageFile);
    r[73] = Text(&S::VCardFile);
    r[74] = Flag(&S::LoadFirstMessage);
    r[75] = NumberText(&S::TickerSpeed);
    r[76] = Integer(&S::NewMessageFormat, 0, 1);
    // Colours in pairs per category; toggles 1 and 2 in pairs, then all
    // toggles 3, then all toggles 4.
    for (int c = 0; c < kListCategoryCount; ++c) {
        const ListCategoryLook& look = ListLook(static_cast<ListCategory>(c));
        r[77 + 2 * c] = Color(look.font);
        r[78 + 2 * c] = Color(look.back);
        r[97 + 2 * c] = Toggle(look.style[0]);
        r[98 + 2 * c] = Toggle(look.style[1]);
        r[117 + c] = Toggle(look.style[2]);
        r[127 + c] = Toggle(look.style[3]);
    }
    r[137] = Flag(&S::ShowFolderCounts);
    r[138] = Utf8Text(&S::OptionsPassword);
    r[139] = Flag(&S::UseBayesFilter);
    r[140] = Flag(&S::EditorLeftToRight);
    r[141] = Flag(&S::CheckForNewVersion);
    r[142] = Color(&S::TickerFontColor);
    r[143] = Color(&S::TickerFontColor2);
    r[144] = Color(&S::TickerBackColor2);
    r[145] = Color(&S::TickerBackColor);
    r[146] = Integer(&S::TickerTransparency, 0, 100);
    r[147] = Flag(&S::CloseToTray);
    r[148] = Flag(&S::TickerAlwaysVisible);
    r[149] = NumberText(&S::TickerHeight);
    r[150] = NumberText(&S::TickerWidth);
    r[151] = Integer(&S::MessageListFontSize);
    r[152] = Flag(&S::PlainUnlessTrusted);
    r[153] = Flag(&S::CcBccAlwaysVisible);
    r[154] = Flag(&S::TickerAutoClose);
    r[155] = NumberText(&S::TickerCloseSeconds);
    r[156] = Flag(&S::AutoLineBreak);
    r[157] = NumberText(&S::LineBreakColumn);
    r[158] = Flag(&S::UseCustomBrowser);
    r[159] = Text(&S::CustomBrowserPath);
    r[160] = Text(&S::CustomBrowserParams);
    r[161] = Flag(&S::MarkReadOnlyInViewer);
    return r;
}

const std::array<Row, kSetupLineCount>& Rows() {
    static const auto rows = BuildRows();
    return rows;
}

// Lines 1, 3-24 and 26, 28, 30-34, 36-161 ascending, line 18 after line 20.
std::vector<int> LoadOrder() {
    std::vector<int> order;
    for (int line = 1; line < kSetupLineCount; ++line) {
        if (line == 2 || line == 25 || line == 27 || line == 29 || line == 35 || line == 18) continue;
        order.push_back(line);
        if (line == 20) order.push_back(18);
    }
    return order;
}

// The branches must be if constexpr, since s.*field would not compile for a memberless row.
// Numbers go out as the store holds them, without the bounds that loading applies.
std::string EncodeRow(const Row& row, const Settings& s) {
    return std::visit(
        [&](auto field) -> std::string {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, std::monostate>) {
                return row.kind == Kind::Reserved ? "False" : "";
            } else if constexpr (std::is_same_v<F, bool S::*>) {
                if (row.kind == Kind::Toggle) return s.*field ? "T" : "F";
                return s.*field ? "True" : "False";
            } else if constexpr (std::is_same_v<F, int S::*>) {
                return std::to_string(s.*field);
            } else {
                return row.kind == Kind::Utf8Text ? s.*field : Utf8ToAnsi(s.*field);
            }
        },
        row.field);
}

std::string FileNamePart(const std::string& name) {
    // Both separators count, so "old/sub\ding.wav" gives "ding.wav". A name that ends in a
    // separator gives an empty string, which InProgramFolder refuses.
    const auto p = name.find_last_of("/\\");
    return p == std::string::npos ? name : name.substr(p + 1);
}

// A stored sound name as a path inside the program folder, or nothing when
// it would lead out of it.
std::optional<fs::path> InProgramFolder(const std::string& programFolder, const std::string& name) {
    const fs::path relative(name);
    // An absolute name would replace the program folder in the / below instead of being appended
    // to it.
    if (name.empty() || relative.is_absolute()) return std::nullopt;
    // Goes by the written parts without resolving them: "a/../b.wav" is refused although it would
    // end up inside the folder.
    for (const auto& part : relative)
        if (part == "..") return std::nullopt;
    return fs::path(programFolder) / relative;
}

bool FileExists(const std::optional<fs::path>& path) {
    // The error_code overload turns a file system error into false instead of an exception.
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

void OpenSoundFile(Settings& s, const std::string& programFolder, SettingsWindows& windows) {
    s.SoundLoaded = false;
    const auto path = InProgramFolder(programFolder, s.SoundFileName);
    if (!FileExists(path)) return;
    try {
        s.SoundLoaded = windows.OpenSound(path->string());
    } catch (...) {
        s.SoundLoaded = false;
    }
}

// Tries the stored name, then its last part alone: "old/ding.wav" becomes "ding.wav" when only
// that exists in the program folder. If neither exists, or the line is empty, SoundFileName keeps
// its earlier value and that file is opened.
void LoadSoundLine(Settings& s, const std::string& stored, const std::string& programFolder,
                   SettingsWindows& windows) {
    if (!stored.empty()) {
        if (FileExists(InProgramFolder(programFolder, stored)))
            s.SoundFileName = stored;
        else if (FileExists(InProgramFolder(programFolder, FileNamePart(stored))))
            s.SoundFileName = FileNamePart(stored);
    }
    OpenSoundFile(s, programFolder, windows);
}

// Turning a picture or vCard setting on asks for its file; cancelling turns
// it off again and clears the file name.
void LoadFileSetting(Settings& s, bool on, bool S::*flag, std::string S::*file, SettingFile which,
                     SettingsWindows& windows) {
    s.*flag = on;
    if (!on) return;
    if (auto chosen = windows.ChooseSettingFile(which)) {
        s.*file = *chosen;
    } else {
        s.*flag = false;
        (s.*file).clear();
    }
}

// Stores one line of the file. False when the line stops the loading.
bool LoadLine(Settings& s, int line, const std::string& v, const std::string& programFolder,
              SettingsWindows& windows) {
    switch (line) {
    case 3:
        s.AutoCheckInterval = AnsiToUtf8(v);
        // Has its own case because the interval may be a fraction of a minute, and because
        // AutoCheckSeconds must be derived along with it: "1.5" sets 90.
        if (const auto seconds = AutoCheckSecondsFor(v)) {
            s.AutoCheckSeconds = *seconds;
            return true;
        }
        return false;
    case 9:
        // A font that is not installed leaves the choice of FirstStartSettings in place and does
        // not stop the loading.
        if (windows.FontInstalled(AnsiToUtf8(v))) s.UiFontName = AnsiToUtf8(v);
        return true;
    case 10:
        // A bad colour here is skipped rather than ending the loading.
        if (const auto color = ParseInt(v)) s.EditorBackgroundColor = *color;
        return true;
    case 32:
        LoadSoundLine(s, AnsiToUtf8(v), programFolder, windows);
        return true;
    case 55:
        if (v.size() == 1 && v[0] >= '1' && v[0] <= '7') s.ComposeTextSize = v;
        return true;
    case 68:
        LoadFileSetting(s, v == "True", &S::UseBackgroundImage, &S::BackgroundImageFile,
                        SettingFile::BackgroundImage, windows);
        return true;
    case 69:
        LoadFileSetting(s, v == "True", &S::AttachVCard, &S::VCardFile, SettingFile::VCard, windows);
        return true;
    case 138:
        // A switched-off password is saved as an empty line, so emptiness alone decides the flag.
        s.OptionsPasswordEnabled = !v.empty();
        // The key must be the one the line was written with. This call also fixes the keys for the
        // process, so LoadScramblerKeys has to run before the settings are loaded.
        s.OptionsPassword = DecodeKeyed(ScramblerKeys().OptionsPasswordKey, v);
        return true;
    default:
        break;
    }
    const Row& row = Rows()[line];
    return std::visit(
        [&](auto field) -> bool {
            using F = decltype(field);
            if constexpr (std::is_same_v<F, std::monostate>) {
                return true;
            } else if constexpr (std::is_same_v<F, bool S::*>) {
                // The match is exact and a mismatch is no error: "true" or an empty line reads as
                // off, and the loading goes on.
                s.*field = v == (row.kind == Kind::Toggle ? "T" : "True");
                return true;
            } else if constexpr (std::is_same_v<F, int S::*>) {
                auto value = ParseInt(v);
                if (!value) return false;
                s.*field = row.min == row.max ? *value : std::clamp(*value, row.min, row.max);
                return true;
            } else {
                s.*field = row.kind == Kind::Utf8Text ? v : AnsiToUtf8(v);
                return row.kind != Kind::NumberText || ParseInt(v).has_value();
            }
        },
        row.field);
}

fs::path SetupPath(const std::string& userFolder) {
    return fs::path(userFolder) / "Setup.ini";
}

// Publishing comes before the windows so that they find these settings in the store. ApplySettings
// then reads the store afresh to pick up whatever the options window changed there, and saving
// comes last so that such changes reach the file. The -1 means that no line stopped the loading.
SettingsLoad RunFirstStart(const std::string& userFolder, const std::string& programFolder,
                           SettingsWindows& windows) {
    Settings s = FirstStartSettings(windows);
    OpenSoundFile(s, programFolder, windows);
    PublishSettings(std::move(s));
    windows.ShowFirstStartOptions();
    windows.ApplySettings(*CurrentSettings());
    windows.ShowTips();
    windows.ShowAccountWizardIfNoAccounts();
    SaveSettings(userFolder);
    return {true, -1};
}

} // namespace

// Also the base of a normal load, so lines that are not reached keep these values. Without Tahoma,
// UiFontName stays empty.
Settings FirstStartSettings(SettingsWindows& windows) {
    Settings s;
    if (windows.FontInstalled("Tahoma")) s.UiFontName = "Tahoma";
    return s;
}

std::vector<std::string> EncodeSetupLines(const Settings& s) {
    std::vector<std::string> lines;
    lines.reserve(kSetupLineCount);
    for (const Row& row : Rows())
        lines.push_back(EncodeRow(row, s));
    lines[14] = s.LanguageName.empty() ? "English" : Utf8ToAnsi(s.LanguageName);
    lines[33].clear();
    // The table has put the password here unscrambled, so this line must overwrite it. When the
    // password is off the line becomes empty, which LoadLine reads back as off.
    lines[138] =
        s.OptionsPasswordEnabled ? EncodeKeyed(ScramblerKeys().OptionsPasswordKey, s.OptionsPassword) : "";
    return lines;
}

SettingsLoad LoadSettings(const std::string& userFolder, const std::string& programFolder,
                          SettingsWindows& windows) {
    std::error_code ec;
    if (!fs::exists(SetupPath(userFolder), ec)) return RunFirstStart(userFolder, programFolder, windows);

    Settings s = FirstStartSettings(windows);
    SettingsLoad result;
    // Declared outside the try so that the handler can report the line being loaded; it is still 0
    // when reading the file itself fails.
    int line = 0;
    try {
        StringList file;
        file.LoadFromFile(SetupPath(userFolder).string());
        const auto& lines = file.Lines();
        // Kept as it stands, so that a save does not change the profile's password.
        if (lines.size() > 25) s.UserPasswordLine = lines[25];
        for (const int next : LoadOrder()) {
            line = next;
            if (static_cast<std::size_t>(line) >= lines.size() ||
                !LoadLine(s, line, lines[line], programFolder, windows)) {
                result.stoppedAtLine = line;
                break;
            }
        }
    } catch (...) {
        result.stoppedAtLine = line;
    }
    const bool showTips = s.ShowTipsAtStart && (result.stoppedAtLine < 0 || result.stoppedAtLine > 39);
    PublishSettings(std::move(s));
    windows.ApplySettings(*CurrentSettings());
    if (showTips) windows.ShowTips();
    return result;
}

void SaveSettings(const std::string& userFolder) {
    // Writes the published settings, so a change has to go through ChangeSettings or
    // PublishSettings before it can reach the file.
    StringList(EncodeSetupLines(*CurrentSettings())).SaveToFile(SetupPath(userFolder).string());
}

} // namespace zora
