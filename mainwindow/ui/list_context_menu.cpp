// The message list's context menu (PopupMenu2) and the attachment box's
// (PopupMenu3): the views, the priority, the read state and the
// server-deletion mark of the selected mails, moving them and saving their
// attachments, the sender's shortcuts and the black and trusted lists.

#include "addressbook/ui/contact_editor.h"
#include "compose/ui/open_windows.h"
#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/file_names.h"
#include "core/language_texts.h"
#include "core/list_settings.h"
#include "core/settings_store.h"
#include "core/text_helpers.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "core/ui/options_dialog.h"
#include "core/ui/settings_saving.h"
#include "filters/spam_commands.h"
#include "filters/ui/filter_rule_editor.h"
#include "mainwindow/list_commands.h"
#include "mainwindow/mainwindow_globals.h"
#include "mainwindow/ui/folder_chooser.h"
#include "mainwindow/ui/main_window.h"
#include "mainwindow/ui/message_list_model.h"
#include "platform/ui/outside_open.h"
#include "store/folder_counters.h"
#include "store/folder_tree.h"
#include "store/mail_moves.h"
#include "store/message_index.h"
#include "store/stored_attachments.h"
#include "store/ui/attachment_save_box.h"
#include "store/ui/move_to_picker.h"
#include "store/ui/search_window.h"

#include <QCheckBox>
#include <QClipboard>
#include <QFileInfo>
#include <QGuiApplication>
#include <QIcon>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QProcess>
#include <QTreeView>

namespace zora {

namespace {

// Entry numbers in LanguageTexts, read through Text(). Each pair serves one menu entry with two
// meanings: the caption shown last is also the state the click handler reads back through
// CaptionIs.
constexpr std::size_t kMarkUnreadCaption = 531, kMarkReadCaption = 532;
constexpr std::size_t kDeleteFromServerCaption = 151, kKeepOnServerCaption = 152;
constexpr std::size_t kRowsShown = 619;
// Entry numbers in MessageTexts, a different table from LanguageTexts, so they must not be passed
// to Text().
constexpr std::size_t kVirusQuestion = 29, kChooseProgramFirst = 35;

// The priority entries, top to bottom, with the priority's picture.
const struct PriorityEntry {
    // A pointer to the member lets one table serve both the building of the submenu and the
    // setting of its icons in PopupMenu2Popup. Entries appear in table order, 5, 4, 3, 1, 2, so
    // the value comes from the priority field and not from the position.
    QAction* TForm1::*action;
    const char* name;
    const char* caption;
    int priority;
} priorities[] = {{&TForm1::N51, "N51", "Highest", 5},
                  {&TForm1::N41, "N41", "High", 4},
                  {&TForm1::N31, "N31", "Normal", 3},
                  {&TForm1::N17, "N17", "Lowest", 1},
                  {&TForm1::N21, "N21", "Low", 2}};

// Reads the table at each call, so the captions set in PopupMenu2Popup follow its present
// contents. The entry must lie within the table.
QString Text(std::size_t entry) {
    return QString::fromStdString(LanguageTexts[entry]);
}

// Whether the action shows the entry's caption, accelerator marks aside.
bool CaptionIs(const QAction& action, std::size_t entry) {
    // The marks are removed on both sides, so "Mark as &Unread" equals "Mark as Unread" wherever
    // the accelerator stands.
    return action.text().remove(QLatin1Char('&')) == Text(entry).remove(QLatin1Char('&'));
}

} // namespace

// Creates both menus and ties them to their panes. ListView3, ListView1 and the
// Uploadonimapserver1 menu must exist before the call, as they are used directly. Entries appear
// in the order of the calls below, so moving a line moves its entry.
void TForm1::BuildListContextMenus() {
    // For entries with a handler method of their own; call, below, is for those that need an
    // argument or reuse another command. Both connect with the window as context, so the
    // connections end with it.
    const auto item = [this](QMenu* menu, const char* caption, const char* name, void (TForm1::*click)()) {
        QAction* action = Named(menu->addAction(QString::fromUtf8(caption)), name);
        connect(action, &QAction::triggered, this, click);
        return action;
    };
    const auto call = [this](QMenu* menu, const char* caption, const char* name, std::function<void()> run) {
        QAction* action = Named(menu->addAction(QString::fromUtf8(caption)), name);
        connect(action, &QAction::triggered, this, std::move(run));
        return action;
    };
    // Reads PopupMenu2 when it runs, so it can only be used once that menu has been created.
    const auto submenu = [this](const char* caption, const char* name) {
        return Named(PopupMenu2->addMenu(QString::fromUtf8(caption)), name);
    };

    PopupMenu2 = Named(new QMenu(this), "PopupMenu2");
    Search1 = submenu("Show", "Search1");
    AlleMailsnewerthenDays1 = call(Search1, "All eMails newer then 10 days", "AlleMailsnewerthenDays1",
                                   [this] { ShowMailsNewerThan(9); });
    AlleMailsnewerthen1 = call(Search1, "All eMails newer then 3 days ", "AlleMailsnewerthen1",
                               [this] { ShowMailsNewerThan(2); });
    AlleMailsnewerthen1day1 = call(Search1, "All eMails newer then 1 day", "AlleMailsnewerthen1day1",
                                   [this] { ShowMailsNewerThan(1); });
    AllunreadeMails1 = item(Search1, "All unread eMails", "AllunreadeMails1", &TForm1::AllunreadeMails1Click);
    AllunreplyedeMails1 =
        item(Search1, "All unreplyed eMails", "AllunreplyedeMails1", &TForm1::AllunreplyedeMails1Click);
    AlleMails1 = call(Search1, "All eMails", "AlleMails1",
                      [this] { FillMessageList(CurrentSettings()->CurrentFolder, "", false); });

    Priority1 = submenu("Priority", "Priority1");
    // Each closure gets its own copy of the priority, since the loop variable is gone by the time
    // an entry is clicked.
    for (const PriorityEntry& p : priorities)
        this->*p.action = call(Priority1, p.caption, p.name,
                               [this, priority = p.priority] { SetSelectedPriority(priority); });

    ShoeeMailtrafficwiththatperson1 =
        item(PopupMenu2, "Show eMail-traffic from that contact", "ShoeeMailtrafficwiththatperson1",
             &TForm1::ShoeeMailtrafficwiththatperson1Click);
    Addtocontacts1 = item(PopupMenu2, "Add to contacts", "Addtocontacts1", &TForm1::Addtocontacts1Click);
    Filter3 = call(PopupMenu2, "Filter", "Filter3", [this] {
        // The folder is noted before the filters run, so the refill in the callback shows the
        // folder the command was started in, even if the current one has changed by then.
        const std::string folder = CurrentSettings()->CurrentFolder;
        try {
            ApplyFiltersToRows(SelectedRows(), [this, folder] {
                RebuildFolderTree();
                FillMessageList(folder, "", true);
            });
        } catch (const std::exception& e) {
            // Exceptions end here and in the other handlers because Qt does not support them
            // passing out of a slot into its event loop.
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        }
    });
    PopupMenu2->addSeparator();
    // These four run the tool strip's own handlers, so menu, buttons and keyboard chords share one
    // behaviour.
    Sendagain2 = call(PopupMenu2, "Send again", "Sendagain2", [this] { ToolButton9Click(); });
    Reply1 = call(PopupMenu2, "Reply", "Reply1", [this] { ToolButton3Click(); });
    Forward2 = call(PopupMenu2, "Forward", "Forward2", [this] { ToolButton4Click(); });
    Delete1 = call(PopupMenu2, "Delete", "Delete1", [this] { ToolButton5Click(); });
    Removecompletely1 =
        item(PopupMenu2, "Remove completely", "Removecompletely1", &TForm1::Removecompletely1Click);
    PopupMenu2->addSeparator();
    // This caption and that of DeletefromServer1 are only starting values; PopupMenu2Popup
    // replaces them before the menu is seen.
    MarkasRead1 = item(PopupMenu2, "Mark as Unread", "MarkasRead1", &TForm1::MarkasRead1Click);
    SaveAttachments1 =
        item(PopupMenu2, "Save Attachments", "SaveAttachments1", &TForm1::SaveAttachments1Click);
    MoveTo1 = item(PopupMenu2, "Move To", "MoveTo1", &TForm1::MoveTo1Click);
    DeletefromServer1 =
        item(PopupMenu2, "Delete from Server", "DeletefromServer1", &TForm1::DeletefromServer1Click);
    // The menu is inserted as it is, without a change of owner, because addMenu does not take over
    // a menu handed to it.
    PopupMenu2->addMenu(Uploadonimapserver1);

    Special1 = submenu("Special", "Special1");
    Copymailaddress1 =
        item(Special1, "Copy mail address", "Copymailaddress1", &TForm1::Copymailaddress1Click);
    Copyname1 = item(Special1, "Copy name", "Copyname1", &TForm1::Copyname1Click);
    Visitdomain1 = item(Special1, "Visit domain", "Visitdomain1", &TForm1::Visitdomain1Click);
    Viewsource2 = item(Special1, "View source", "Viewsource2", &TForm1::ViewSource1Click);

    Bayes1 = submenu("Bayes", "Bayes1");
    // Shared by the two entries below, each with its own copy of the closure. An empty selection
    // does no training.
    const auto train = [this](bool spam) {
        const std::vector<MessageRowFields> rows = SelectedRows();
        if (rows.empty()) return;
        try {
            TrainRows(rows, spam);
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        }
    };
    Spam1 = call(Bayes1, "Spam", "Spam1", [train] { train(true); });
    Ham1 = call(Bayes1, "Ham", "Ham1", [train] { train(false); });

    Spam2 = submenu("Spam", "Spam2");
    AddtoSpamlist1 = call(Spam2, "Add to Spamlist", "AddtoSpamlist1",
                          [this] { ChangeSendersList(ListSetting::BlackList, true); });
    Addtotrustedaddresses1 = item(Spam2, "Add to trusted addresses", "Addtotrustedaddresses1",
                                  &TForm1::Addtotrustedaddresses1Click);
    DeletefromSpam1 = call(Spam2, "Delete from Spamlist", "DeletefromSpam1",
                           [this] { ChangeSendersList(ListSetting::BlackList, false); });
    Deletefromtrustedaddresses1 = call(Spam2, "Delete from trusted addresses", "Deletefromtrustedaddresses1",
                                       [this] { ChangeSendersList(ListSetting::TrustedAddresses, false); });
    Filter2 = item(PopupMenu2, "Filter", "Filter2", &TForm1::Filter2Click);

    // aboutToShow comes before the menu is drawn, so captions and icons match the selection at
    // each opening.
    connect(PopupMenu2, &QMenu::aboutToShow, this, &TForm1::PopupMenu2Popup);
    ListView3->setContextMenuPolicy(Qt::CustomContextMenu);
    // For a scroll area such as the list, Qt gives the position in viewport coordinates. Mapping
    // from the list itself would shift the menu by the height of the header.
    connect(ListView3, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu2->popup(ListView3->viewport()->mapToGlobal(at)); });

    PopupMenu3 = Named(new QMenu(this), "PopupMenu3");
    Save1 = item(PopupMenu3, "Save", "Save1", &TForm1::Save1Click);
    Execute1 = item(PopupMenu3, "Execute", "Execute1", &TForm1::Execute1Click);
    Openwith1 = item(PopupMenu3, "Open with own software", "Openwith1", &TForm1::Openwith1Click);
    // Several attachments can be selected, and all three commands of PopupMenu3 work through the
    // whole selection.
    ListView1->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView1->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView1, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu3->popup(ListView1->viewport()->mapToGlobal(at)); });
    // The activated item is not passed on: Execute1Click reads the selection, so Enter with three
    // attachments selected goes through all three.
    connect(ListView1, &QListWidget::itemActivated, this, &TForm1::Execute1Click);
}

// Sets the two-way entries from the selected rows. One unread row among several is enough to offer
// marking as read; with none unread, or nothing selected, marking as unread is offered. The click
// handlers decide by these captions, so a change to them here changes what the commands do.
void TForm1::PopupMenu2Popup() {
    bool unread = false, marked = false;
    for (const QModelIndex& i : ListView3->selectionModel()->selectedRows()) {
        const MessageRow& row = MessageList->Row(i.row());
        unread = unread || row.Image == UnreadImage;
        marked = marked || row.ServerDeleteImage == ServerDeleteImage;
    }
    MarkasRead1->setText(Text(unread ? kMarkReadCaption : kMarkUnreadCaption));
    // The same flags the rows show, from the row strip (the toolbar strip holds other pictures there).
    for (const PriorityEntry& p : priorities)
        if (const int image = PriorityImageOf(p.priority); image >= 0)
            (this->*p.action)->setIcon(QIcon(ImageList1.value(image)));
    // One marked row is enough to offer keeping the mails on the server, and the click then
    // removes the mark from the whole selection.
    DeletefromServer1->setText(Text(marked ? kKeepOnServerCaption : kDeleteFromServerCaption));
}

// Stores the priority first and then changes the flag in the rows the store reported as found,
// without reloading the list. If storing throws, the rows on screen stay as they were.
void TForm1::SetSelectedPriority(int priority) {
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.empty()) return;
    std::vector<bool> found;
    try {
        found = SetRowsPriority(rows, priority);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        return;
    }
    std::vector<int> numbers;
    for (const QModelIndex& i : ListView3->selectionModel()->selectedRows())
        numbers.push_back(i.row());
    // selectedRows() promises no order, while found is matched by position with the rows of
    // SelectedRows(), taken to be in list order. Rows 7, 2, 4 become 2, 4, 7; with found true,
    // false, true, rows 2 and 7 get the new flag.
    std::sort(numbers.begin(), numbers.end());
    for (std::size_t k = 0; k < numbers.size() && k < found.size(); ++k)
        if (found[k]) MessageList->SetRowPriorityImage(numbers[k], PriorityImageOf(priority));
}

// Filters a copy of the rows the list holds now, not the folder, so mails already missing from the
// list do not come back. "All eMails" refills from the folder.
void TForm1::AllunreadeMails1Click() {
    std::vector<MessageRow> rows = MessageList->Rows();
    std::erase_if(rows, [](const MessageRow& r) { return r.Image != UnreadImage; });
    ShowFilteredRows(std::move(rows));
}

void TForm1::AllunreplyedeMails1Click() {
    std::vector<MessageRow> rows = MessageList->Rows();
    // Only the answered picture excludes a row, so unread mails stay in as well as read ones.
    std::erase_if(rows, [](const MessageRow& r) { return r.Image == AnsweredImage; });
    ShowFilteredRows(std::move(rows));
}

// The direction comes from the caption last set by PopupMenu2Popup and goes for the whole
// selection. The row pictures are changed in place and the folder caption is adjusted by a
// difference, so the list keeps its scroll position and selection.
void TForm1::MarkasRead1Click() {
    const bool unread = CaptionIs(*MarkasRead1, kMarkUnreadCaption);
    // Taken before the pictures change, so that the store is given the rows as they were when the
    // command was chosen.
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.empty()) return;
    for (const QModelIndex& i : ListView3->selectionModel()->selectedRows()) {
        const int image = MessageList->Row(i.row()).Image;
        // Marking as unread replaces whatever picture the row has. Marking as read touches unread
        // rows only, so an answered mail keeps its answered picture.
        if (unread)
            MessageList->SetRowImage(i.row(), UnreadImage);
        else if (image == UnreadImage)
            MessageList->SetRowImage(i.row(), ReadImage);
    }
    ReadStateChange change;
    try {
        change = MarkRowsRead(rows, unread);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    // A to-send folder, or one that counts all its mails, counts read mails as new too.
    const bool adjustNew = !change.LastFolder.empty() && !CountsAsNew(change.LastFolder, false);
    // The count is a difference: 3 changed mails give 3 when marked unread and -3 when marked
    // read. Where CountsAsNew is true even for a read mail, the number of new mails does not
    // depend on reading, and adjustNew is false.
    UpdateFolderCaption(CurrentSettings()->CurrentFolder, unread ? change.Count : -change.Count, adjustNew,
                        false);
    // The rows are painted on the viewport, so that is the widget to repaint.
    ListView3->viewport()->update();
}

// Sets or clears the mark for the whole selection, whichever the caption offered. With one of
// three rows marked, the caption says keep and all three are passed on to be cleared.
void TForm1::DeletefromServer1Click() {
    const bool mark = CaptionIs(*DeletefromServer1, kDeleteFromServerCaption);
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.empty()) return;
    try {
        MarkRowsForServerDeletion(rows, mark);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        return;
    }
    // The list is refilled from the folder rather than changed row by row; after an error the
    // return above leaves it untouched.
    FillMessageList(CurrentSettings()->CurrentFolder, "", false);
}

// The selection is tested before the chooser opens, so nobody is asked for a folder with nothing
// to move. An empty name from the chooser means no move.
void TForm1::MoveTo1Click() {
    if (Form9 == nullptr || SelectedRows().empty()) return;
    const std::string target = Form9->ChooseFolder();
    if (!target.empty()) MoveSelectedRowsTo(target);
}

// Works for exactly one mail. The stored record is looked up before the folder dialog, so a mail
// that is not found or has no attachments ends the command without a question.
void TForm1::SaveAttachments1Click() {
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.size() != 1 || Form8 == nullptr) return;
    HideNewMailTicker();
    const MessageRowFields& row = rows.front();
    TMailFile record;
    try {
        if (!LookupMailRecord(row.Id, row.DateText, row.From, row.Subject, row.ToAddress, record)) return;
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        return;
    }
    if (record.Attachments.empty()) return;
    Modal().Exec(*Form8);
    const QString folder = Form8->Path();
    // Form8 lives on between uses, so its path alone does not show that a folder was chosen this
    // time; the cancel flag is tested too, after Exec has returned.
    if (FolderDialogCancelled || folder.isEmpty()) return;
    AttachmentSaveBox box(this);
    StringList paths;
    try {
        // The folder gets its closing slash here, as Save1Click also does before handing a folder
        // to the attachment code.
        SaveStoredAttachments(record, WithTrailingSlash(folder.toStdString()), paths, box);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

void TForm1::ShoeeMailtrafficwiththatperson1Click() {
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.size() == 1) ShowContactTraffic(rows.front().From);
}

// With no mail or several selected, the clipboard keeps what it had; the same goes for
// Copyname1Click.
void TForm1::Copymailaddress1Click() {
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.size() == 1)
        QGuiApplication::clipboard()->setText(QString::fromStdString(ExtractAddress(rows.front().From)));
}

void TForm1::Copyname1Click() {
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.size() == 1)
        QGuiApplication::clipboard()->setText(QString::fromStdString(TextBetweenQuotes(rows.front().From)));
}

void TForm1::Visitdomain1Click() {
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.size() != 1) return;
    // An empty result means there is no domain to visit. That and a failed browser start are
    // reported in the status bar, so neither needs a click to dismiss.
    const std::string domain = SenderDomain(rows.front().From);
    if (domain.empty()) {
        SetStatusText(3, QStringLiteral("The sender's address names no web domain"));
        return;
    }
    // Held in one local, so that the three browser values come from the same settings object.
    const auto settings = CurrentSettings();
    const CustomBrowser browser{settings->UseCustomBrowser,
                                QString::fromStdString(settings->CustomBrowserPath),
                                QString::fromStdString(settings->CustomBrowserParams)};
    const QUrl url(QStringLiteral("https://www.") + QString::fromStdString(domain));
    if (OpenLinkOutside(url, browser, {}) != LinkOpened::Yes)
        SetStatusText(3, QStringLiteral("No browser could be started for ") + url.toDisplayString());
}

// Serves the four entries for adding to and deleting from the black and trusted lists. It passes
// one sender for each selected mail, so two mails from one person put that sender in twice.
void TForm1::ChangeSendersList(ListSetting list, bool add) {
    std::vector<std::string> senders;
    for (const MessageRowFields& row : SelectedRows())
        senders.push_back(row.From);
    if (senders.empty()) return;
    try {
        ChangeSenderList(list, senders, add);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    // Runs after a failed change as well, so the form shows the lists as the settings hold them.
    // Form2 may not exist yet.
    if (Form2 != nullptr) Form2->ShowListSettings();
}

void TForm1::Addtotrustedaddresses1Click() {
    ChangeSendersList(ListSetting::TrustedAddresses, true);
}

void TForm1::Removecompletely1Click() {
    // The second true sets this apart from Shift+Delete in the list, which passes only the first.
    if (!SelectedRows().empty()) DeleteListedMails(true, true);
}

void TForm1::Filter2Click() {
    const std::vector<MessageRowFields> rows = SelectedRows();
    if (rows.size() == 1) NewRuleForSender(rows.front().From);
}

namespace {

// The names of the selected attachments of the box, in box order.
std::vector<std::string> SelectedAttachments(const QListWidget& box) {
    // Walks the box by index because selectedItems() promises no order. The name comes from the
    // item's UserRole data, not from its visible text, and the result is a copy that later changes
    // to the box cannot affect.
    std::vector<std::string> names;
    for (int i = 0; i < box.count(); ++i)
        if (box.item(i)->isSelected())
            names.push_back(box.item(i)->data(Qt::UserRole).toString().toStdString());
    return names;
}

} // namespace

// Finishes each attachment before starting the next: question, extraction to the temp folder,
// opening. With three selected, a No at the second leaves the first open and the third untouched.
// The attachments come from CurrentMail, not from the selection in the message list.
void TForm1::Execute1Click() {
    const std::string temp = UserFolder + "temp/";
    AttachmentSaveBox box(this);
    for (const std::string& name : SelectedAttachments(*ListView1)) {
        if (WarnsBeforeOpening(name) &&
            !Modal().Question(this, QString::fromStdString(QuestionCaption),
                              QString::fromStdString(MessageTexts[kVirusQuestion])))
            return; // No stops the whole command
        try {
            const std::string path = ExtractStoredAttachment(CurrentMail, temp, name, box);
            // The returned path is opened rather than temp plus name, since extraction may pick
            // another free name. An empty path means there is nothing to open, and the loop goes
            // on.
            if (!path.empty()) OpenAttachmentFile(path, this);
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
            return;
        }
    }
}

void TForm1::Save1Click() {
    // The names are collected before the dialog opens, so the command saves what was selected when
    // it was chosen.
    const std::vector<std::string> names = SelectedAttachments(*ListView1);
    if (names.empty() || Form8 == nullptr) return;
    Modal().Exec(*Form8);
    const QString chosen = Form8->Path();
    if (FolderDialogCancelled || chosen.isEmpty()) return;
    const std::string folder = WithTrailingSlash(chosen.toStdString());
    AttachmentSaveBox box(this);
    // One try surrounds the loop, so the first error ends the saving; attachments written before
    // it stay in the folder.
    try {
        for (const std::string& name : names)
            ExtractStoredAttachment(CurrentMail, folder, name, box); // under a free name, inside the folder
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

// Settles the program first and extracts afterwards, so cancelling the file dialog leaves nothing
// in the temp folder.
void TForm1::Openwith1Click() {
    const std::vector<std::string> names = SelectedAttachments(*ListView1);
    if (names.empty()) return;
    QString program = QString::fromStdString(CurrentSettings()->AttachmentOpener);
    // A stored path whose file has since gone is treated like no choice at all, and the user is
    // asked again.
    if (program.isEmpty() || !QFileInfo(program).isFile()) {
        Modal().Message(this, QString::fromStdString(InfoCaption),
                        QString::fromStdString(MessageTexts[kChooseProgramFirst]), MessageKind::Information);
        const std::optional<QString> chosen = Modal().ChooseOpenFile(this, QStringLiteral("Program"), {});
        if (!chosen || chosen->isEmpty()) return;
        program = *chosen;
        // Stored and saved before the first start, so the next use skips the question. The loop
        // below uses the local program and does not depend on how the saving went.
        ChangeSettings([&](Settings& s) { s.AttachmentOpener = program.toStdString(); });
        SaveSettingsOrShowError();
    }
    const std::string temp = UserFolder + "temp/";
    AttachmentSaveBox box(this);
    // The program is started once for each attachment, so three selected files give three
    // processes. An extraction error ends the loop, while a failed start is reported and the next
    // file is still tried.
    for (const std::string& name : names) {
        std::string path;
        try {
            path = ExtractStoredAttachment(CurrentMail, temp, name, box);
        } catch (const std::exception& e) {
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
            return;
        }
        // The file is the program's one argument, whatever its name holds.
        if (!path.empty() && !QProcess::startDetached(program, {QString::fromStdString(path)}))
            Modal().Message(this, QString::fromStdString(InfoCaption),
                            QStringLiteral("The program could not be started: ") + program,
                            MessageKind::Information);
    }
}

} // namespace zora
