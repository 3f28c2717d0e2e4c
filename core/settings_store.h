#pragma once
// The settings store: the scalar settings of the open profile, one typed value
// for each line of its "Setup.ini", under the names the whole program uses.
// Every subsystem reads them from here when it needs them; the options
// dialog, the menus and the other writers change them here.
//
// Threads: readers on any thread take a snapshot with CurrentSettings(); a
// snapshot never changes under its reader, and a change becomes visible to
// every later snapshot at once. Only the main thread changes settings.
//
// Texts are UTF-8. Numbers held by edit fields are kept as the text typed, as
// the field shows it; the loader refuses a line that is not a number.

#include "core/colors.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zora {

struct Settings {
    bool EditorMoreStylingDefault = false;           // line 1
    std::string AutoCheckInterval = "3";             // line 3, minutes
    bool NotifyShowIcon = true;                      // line 4
    bool NotifyPlaySound = true;                     // line 5
    bool AutoCheckEnabled = true;                    // line 6
    bool OnlineMode = true;                          // line 7: true while "Offline mode" is not checked
    bool NeverShowHtml = false;                      // line 8
    std::string UiFontName;                          // line 9
    std::int32_t EditorBackgroundColor = ColorBlack; // line 10
    int UiFontSize = 8;                              // line 11
    bool ShowAllAsHtml = false;                      // line 12
    bool EditorUnicodeDefault = false;               // line 13
    std::string LanguageName = "English";            // line 14
    bool NewMailsOnTop = true;                       // line 15
    bool AllowScripts = false;                       // line 16
    bool AllowActiveX = false;                       // line 17
    std::string DefaultAccountName;                  // line 18
    bool ScanDatabaseAtStart = true;                 // line 19
    bool DateWindowVisible = false;                  // line 20
    bool AutoDial = false;                           // line 21
    std::string DialConnectionName;                  // line 22
    bool AutofillAddresses = true;                   // line 23
    bool AddSignature = false;                       // line 24
    std::string UserPasswordLine;            // line 25: the verifier, kept as read until the password changes
    bool DeleteTrashOnExit = false;          // line 26
    bool CheckMailAtStart = false;           // line 28
    std::string EditorDefaultFontName;       // line 30
    bool AlwaysAskReceipt = false;           // line 31
    std::string SoundFileName = "sound.wav"; // line 32, a file of the program folder
    std::string CurrentFolder;               // line 33: loaded, always written empty
    std::string MarkUnreadDelay = "0";       // line 34, seconds
    bool MainWindowMaximized = false;        // line 35: written, never loaded; kept by the main window
    std::string AttachmentOpener;            // line 36
    bool UseSmartScan = false;               // line 37
    bool LegacyFlag38 = true;                // line 38
    bool ShowTipsAtStart = true;             // line 39
    bool AutoZipAttachments = false;         // line 40
    bool AutoUnzipAttachments = false;       // line 41
    int SpamLevel = 70;                      // line 42, 0..100
    bool UseProxy = false;                   // line 43
    int CurrentLayout = 10;                  // line 44, 1..11
    bool AddressListReset = true;            // line 45
    bool BoldUnreadFolders = true;           // line 46
    bool SaveStoreOncePerAccount = false;    // line 47
    bool ShowContacts = true;                // line 48
    bool ViewerWordWrap = true;              // line 49
    bool MinimizeToTray = true;              // line 50
    int DateFormatIndex = 0;                 // line 51, 0..2
    bool TrustContactsAndRecipients = true;  // line 52
    bool SpamAllExceptTrusted = false;       // line 53
    bool SaveAttachmentsInFolder = false;    // line 54
    std::string ComposeTextSize = "2";       // line 55, "1".."7"
    bool AutoView = true;                    // line 56
    int TickerFontSize = 8;                  // line 57
    bool ShowContactNames = true;            // line 58
    bool StartMinimized = false;             // line 59
    bool AskBeforeClosingUnsaved = false;    // line 60
    bool ShowAttachmentBox = false;          // line 61
    bool RemoveMailsDeletedOnImap = false;   // line 62
    bool AskBeforeDeleting = true;           // line 63
    bool UseIPv6 = false;                    // line 64
    bool DeleteSpamOnExit = false;           // line 65
    bool DeleteOutOnExit = false;            // line 66
    bool AskBeforeSendingWithoutSubject = false; // line 67
    bool UseBackgroundImage = false;             // line 68
    bool AttachVCard = false;                    // line 69
    int ReceiptMode = 0;                         // line 70, 0..2
    int ReplyFormat = 0;                         // line 71, 0..2
    std::string BackgroundImageFile;             // line 72, a file of the profile folder
    std::string VCardFile;                       // line 73, a file of the profile folder
    bool LoadFirstMessage = true;                // line 74
    std::string TickerSpeed = "20";              // line 75, milliseconds
    int NewMessageFormat = 0;                    // line 76, 0..1

    // Lines 77-96: text and background colour of each message-list category.
    std::int32_t ListColorNewMessageFont = ColorBlack, ListColorNewMessageBack = ColorWhite;
    std::int32_t ListColorReadMessageFont = ColorBlack, ListColorReadMessageBack = ColorWhite;
    std::int32_t ListColorAnsweredMessageFont = ColorBlack, ListColorAnsweredMessageBack = ColorWhite;
    std::int32_t ListColorOlder5DaysFont = ColorBlack, ListColorOlder5DaysBack = ColorWhite;
    std::int32_t ListColorOlder15DaysFont = ColorBlack, ListColorOlder15DaysBack = ColorWhite;
    std::int32_t ListColorOlder30DaysFont = ColorBlack, ListColorOlder30DaysBack = ColorWhite;
    std::int32_t ListColorHighestPriorityFont = ColorBlack, ListColorHighestPriorityBack = ColorWhite;
    std::int32_t ListColorHighPriorityFont = ColorBlack, ListColorHighPriorityBack = ColorWhite;
    std::int32_t ListColorLowPriorityFont = ColorBlack, ListColorLowPriorityBack = ColorWhite;
    std::int32_t ListColorLowestPriorityFont = ColorBlack, ListColorLowestPriorityBack = ColorWhite;

    // Lines 97-136: per category, toggle 1 bold, 2 underlined, 3 struck out,
    // 4 the message list's further flag. Only new messages start bold.
    bool ListStyleNewMessage1 = true, ListStyleNewMessage2 = false;
    bool ListStyleNewMessage3 = false, ListStyleNewMessage4 = false;
    bool ListStyleReadMessage1 = false, ListStyleReadMessage2 = false;
    bool ListStyleReadMessage3 = false, ListStyleReadMessage4 = false;
    bool ListStyleAnsweredMessage1 = false, ListStyleAnsweredMessage2 = false;
    bool ListStyleAnsweredMessage3 = false, ListStyleAnsweredMessage4 = false;
    bool ListStyleOlder5Days1 = false, ListStyleOlder5Days2 = false;
    bool ListStyleOlder5Days3 = false, ListStyleOlder5Days4 = false;
    bool ListStyleOlder15Days1 = false, ListStyleOlder15Days2 = false;
    bool ListStyleOlder15Days3 = false, ListStyleOlder15Days4 = false;
    bool ListStyleOlder30Days1 = false, ListStyleOlder30Days2 = false;
    bool ListStyleOlder30Days3 = false, ListStyleOlder30Days4 = false;
    bool ListStyleHighestPriority1 = false, ListStyleHighestPriority2 = false;
    bool ListStyleHighestPriority3 = false, ListStyleHighestPriority4 = false;
    bool ListStyleHighPriority1 = false, ListStyleHighPriority2 = false;
    bool ListStyleHighPriority3 = false, ListStyleHighPriority4 = false;
    bool ListStyleLowPriority1 = false, ListStyleLowPriority2 = false;
    bool ListStyleLowPriority3 = false, ListStyleLowPriority4 = false;
    bool ListStyleLowestPriority1 = false, ListStyleLowestPriority2 = false;
    bool ListStyleLowestPriority3 = false, ListStyleLowestPriority4 = false;

    bool ShowFolderCounts = true;               // line 137
    bool OptionsPasswordEnabled = false;        // line 138 is written only while this is on
    std::string OptionsPassword;                // line 138, scrambled in the file
    bool UseBayesFilter = false;                // line 139
    bool EditorLeftToRight = false;             // line 140
    bool CheckForNewVersion = false;            // line 141
    std::int32_t TickerFontColor = ColorWhite;  // line 142, first ticker line's text
    std::int32_t TickerFontColor2 = ColorWhite; // line 143, second ticker line's text
    std::int32_t TickerBackColor2 = ColorNavy;  // line 144, second ticker line's background
    std::int32_t TickerBackColor = ColorNavy;   // line 145, first ticker line's background
    int TickerTransparency = 45;                // line 146, 0..100
    bool CloseToTray = false;                   // line 147
    bool TickerAlwaysVisible = false;           // line 148
    std::string TickerHeight = "50";            // line 149, pixels
    std::string TickerWidth = "300";            // line 150, pixels
    int MessageListFontSize = 8;                // line 151
    bool PlainUnlessTrusted = false;            // line 152
    bool CcBccAlwaysVisible = false;            // line 153
    bool TickerAutoClose = false;               // line 154
    std::string TickerCloseSeconds = "10";      // line 155
    bool AutoLineBreak = false;                 // line 156
    std::string LineBreakColumn = "76";         // line 157
    bool UseCustomBrowser = false;              // line 158
    std::string CustomBrowserPath;              // line 159
    std::string CustomBrowserParams;            // line 160
    bool MarkReadOnlyInViewer = false;          // line 161

    // Derived when the settings are loaded.
    int AutoCheckSeconds = 180; // AutoCheckInterval in seconds
    bool SoundLoaded = false;   // the notification sound could be opened
};

// Seconds for an interval in minutes (a fraction such as "1.5" is taken);
// nothing when the text is not a number.
std::optional<int> AutoCheckSecondsFor(std::string_view minutes);

// The ticker window's opacity, 0 to 255, for a transparency of 0 to 100:
// (1 - transparency / 100) x 255, rounded to the nearest whole number.
int TickerOpacity(int transparency);

// The settings of the open profile, for reading on any thread.
std::shared_ptr<const Settings> CurrentSettings();

// Main thread: replaces the whole store, as loading does.
void PublishSettings(Settings settings);

// Main thread: changes some settings; readers see all the changes at once.
void ChangeSettings(const std::function<void(Settings&)>& change);

// The message-list categories in the order of their colour lines.
enum class ListCategory {
    NewMessage,
    ReadMessage,
    AnsweredMessage,
    Older5Days,
    Older15Days,
    Older30Days,
    HighestPriority,
    HighPriority,
    LowPriority,
    LowestPriority,
};
constexpr int kListCategoryCount = 10;

// The colour and style settings of one category.
struct ListCategoryLook {
    std::int32_t Settings::*font;
    std::int32_t Settings::*back;
    bool Settings::*style[4]; // toggles 1 to 4
};
const ListCategoryLook& ListLook(ListCategory category);

} // namespace zora
