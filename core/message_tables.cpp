/*
 * Holds the built-in English message and tip texts and fills the two tables MessageTexts and
 * TipTexts, either from them or from the applied language. Position is the only link between a
 * text and its translation: message k belongs to language entry 65 + k and tip k to entry 111 + k.
 * BuildMessageTable needs nothing but the arrays here, while RebuildMessageTables reads
 * LanguageTexts, which must hold the wanted language by then. Either call replaces both tables as
 * a whole, and the English arrays themselves never change.
 */
#include "core/message_tables.h"

#include "core/language_texts.h"

#include <string>
#include <vector>

namespace zora {

// The number behind each text is its index and must stay in step with the language entries:
// message 0 is entry 65, message 45 is entry 110. Inserting or removing a text in the middle would
// pair the later ones with wrong translations. Texts that read the same, such as 3 and 22 or 14
// and 21, still need their own places, since a language can word entries 68 and 87 differently.
// The blanks at the end of 5, 8 and 39 and at the start of 15 belong to the text. A 47th message
// would reach entry 111, which is the first tip's.
const std::array<std::string_view, kMessageCount> kEnglishMessageTexts = {
    "Printing not possible",                                                                         // 0
    "Canceled by User",                                                                              // 1
    "Failure",                                                                                       // 2
    "Please choose a mail account.",                                                                 // 3
    "All eMails have been sent.",                                                                    // 4
    "Unauthorized access with ",                                                                     // 5
    "(Maybe to frequently logged in)",                                                               // 6
    "Mail-Database repaired/optimized",                                                              // 7
    "Could not save ",                                                                               // 8
    "I cannot delete the folder. Please open the FolderSettings.dat with the notepad.",              // 9
    "Works only with Zora-Mail eMail-databases",                                                     // 10
    "The File is damaged!",                                                                          // 11
    "Wrong Path",                                                                                    // 12
    "Finished",                                                                                      // 13
    "Please choose an existing folder!",                                                             // 14
    " already exists",                                                                               // 15
    "Backup from Mail-Database has been created.",                                                   // 16
    "No failure found.",                                                                             // 17
    "Template already exists",                                                                       // 18
    "This Contact exists already.",                                                                  // 19
    "The folder to move the eMails has to exist.",                                                   // 20
    "Please choose an existing folder!",                                                             // 21
    "Please choose a mail account.",                                                                 // 22
    "Please enter a keyword.",                                                                       // 23
    "The author of this message would like a confimation. To you want to send one?",                 // 24
    "Could not download the Message. Should I delete it?",                                           // 25
    "Should I delete this eMail from the server(otherwise it will be send to you again and again)?", // 26
    "Do You really want to delete the Folder (It does not remove the eMails)?",                      // 27
    "Do You really want to delete the eMail?",                                                       // 28
    "This file can contain a virus! Do you really want to execute it?",                              // 29
    "Line",                                                                                          // 30
    "Col",                                                                                           // 31
    "Modified",                                                                                      // 32
    "The date of this eMail is not correct, so that it will be downloaded again and again. Would you like to "
    "delete it from the server?",                                  // 33
    "You are sending/checking eMails. Please try later",           // 34
    "Please choose a program first",                               // 35
    "Zora-Mail is not your default client, should I change this?", // 36
    "Your version of Zora-Mail is out of date.",                   // 37
    "You have the newest Version of Zora-Mail",                    // 38
    "Could not create message ",                                   // 39
    "Could not set recievers",                                     // 40
    "Could not add attachments",                                   // 41
    "Could not set account-settings",                              // 42
    "Could not connect to the server",                             // 43
    "Could not send the message",                                  // 44
    "Could not disconnect from server",                            // 45
};

// Tip k is language entry 111 + k, so the last one, 32, is entry 143. Long tips are written as
// several literals that the compiler joins with nothing between them, which is why a piece ends in
// a blank where a word ends. The comma alone separates two tips: without it two neighbours would
// become one text, the later tips would move down one place, and the array would still compile
// with an empty text at its end. More texts than kTipCount do not compile, so a new tip needs that
// count raised and an entry 144 in the languages.
const std::
    array<std::string_view, kTipCount>
        kEnglishTipTexts =
            {
                "eMails can be deleted completely by pressing Strg-Entf.", // 0
                "With using Zora-Mail in the offline mode (can be selected in the main window), you can "
                "prohibit that eMails have access to web contents (webbugs).", // 1
                "With classifying an eMail-Address as trustworhty web contents can be loaded despite the "
                "offline mode.", // 2
                "To be undisturbed by incoming spam or newsletters just disable the notification under "
                "folder properties for these eMails in this folder.", // 3
                "To prevent an overflow of old eMails in your folder set an option under folder properties "
                "to automatically move or delete them.", // 4
                "You can set the option to automatically delete old messages from the eMail-server "
                "(options->server)", // 5
                "Zora-Mail runs without any installation, so you can make backups of the complete Zora-Mail "
                "folder on a cd or use Zora-Mail from an USB-Stick.", // 6
                "Do you alwyas get unrequested messages from the same address? Then mark them this address "
                "as \"sam\" and the incoming eMail is automatically moved to the spam-folder.", // 7
                "Use the filter function for example to move newsletters in a certain account or "
                "automatically return ready-made answers.", // 8
                "When you want to review the eMail-intercourse with a person, make a right-click of the "
                "eMail and choose \"show eMail-traffic from that person\".", // 9
                "You can see all eMails which have been received or send from an account under "
                "\"edit->search eMails\".", // 10
                "If you want to send a message always to the same group of people, make a group under "
                "\"options->groups\".", // 11
                "You have to compose an almost identical eMail sometimes? Just create a model under "
                "options-templates.", // 12
                "If you do not use the pc alone, make an account for every user to have an own Zora-Mail "
                "Account which can be password-protected if needed.", // 13
                "To be up to date you can use newsfeeds, so you can get informed for example every x "
                "minutes.", // 14
                "To import your old contacs use the cvs-import. Be careful to seperate each file with "
                "tabulators.", // 15
                "You want to leave your eMails on the server? Just set under options->account \"leave mail "
                "on server\".", // 16
                "If an eMail is shown in a false way, press in the main window the \"A\" and choose \"show "
                "whole eMail\".", // 17
                "If you do not want eMail-addresses to get autofilled disable that under options->general "
                "options",                                                                        // 18
                "To not open html-eMails automatically deactivate that under options->security.", // 19
                "You do not want to be online all the time but do want to check eMails regularly? Just set "
                "under options->connection that Zora-Mail connects to the internet automatically.", // 20
                "You can insert a contact to your contacts with a right-click on the eMail and with choosing "
                "\"add to contacts\".", // 21
                "To regularly make a backup let Zora-Mail create one with every start (options->database).", // 22
                "If you want to check the database on failures, set the option under options->database.", // 23
                "You do not want that an attachment gets deleted when an eMail gets elimintated? Change that "
                "under options->eMail.", // 24
                "Zora-Mail deactivates automatically java script and activeX that can be changed under "
                "options->security.",                                                          // 25
                "In the main window you can very easily set Zora-Mail to check eMail or not.", // 26
                "Set Zora-Mail as yur default eMail client under options-general options.",    // 27
                "When you do not want the whole old eMail to be send again with the new one, set that under "
                "options->eMail.", // 28
                "You want to open an attachment always with the same software? Set that under "
                "options->eMail.", // 29
                "To decide after how many seconds an eMail gets marked as unread go to the options->viewer "
                "menue.",                                                                  // 30
                "To set your own sound by incoming eMail go to options->general options.", // 31
                "You use Zora-Mail on an USB-stick and the path of the sound file changes every time? Copy "
                "the file in the main application folder of Zora-Mail.", // 32
};

namespace {

// Entry 85, where message 20's text would be, carries a text of the send
// thread, so message 20 keeps its English text in every language.
constexpr int kMessageWithoutEntry = 20;

} // namespace

// Needs no language to be loaded, so it can serve before the first one is applied. Called after a
// language was applied, it puts all the messages and tips back to English, because it replaces the
// whole of both tables.
void BuildMessageTable() {
    // The braces hold a begin and an end iterator, which stand for the whole range: the table gets
    // all 46 texts, not two. The arrays hold views of string literals, which live as long as the
    // program.
    MessageTexts.Assign({kEnglishMessageTexts.begin(), kEnglishMessageTexts.end()});
    TipTexts.Assign({kEnglishTipTexts.begin(), kEnglishTipTexts.end()});
}

// Has to run after LanguageTexts has been filled with the new language, and again after each later
// change of it, because the texts are gathered at the time of the call. It reads entries 65 to
// 143. Both lists are complete before either table is touched, so an exception while they are
// being gathered leaves the messages and the tips as they were.
void RebuildMessageTables() {
    std::vector<std::string> messages;
    // Message 0 comes from entry 65, message 19 from entry 84 and message 21 from entry 86.
    // Message 20 is filled in from the English array instead of being left out, since a skipped
    // push would move messages 21 to 45 down one place.
    for (int k = 0; k < kMessageCount; ++k)
        messages.push_back(k == kMessageWithoutEntry ? std::string(kEnglishMessageTexts[k])
                                                     : LanguageTexts[kFirstMessageEntry + k]);
    std::vector<std::string> tips;
    // Tips have no exception like message 20: all 33 come from the language, tip 0 from entry 111
    // and tip 32 from entry 143.
    for (int k = 0; k < kTipCount; ++k)
        tips.push_back(LanguageTexts[kFirstTipEntry + k]);
    // The lists are moved, not copied, as they are not used again here. The order of pushing above
    // is the index order of the tables, so the numbers beside the English texts hold in every
    // language.
    MessageTexts.Assign(std::move(messages));
    TipTexts.Assign(std::move(tips));
}

} // namespace zora
