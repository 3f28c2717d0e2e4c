/*
 * Runs a mail search from a word and a folder and lists the hits as rows the user can open,
 * answer, move and save. A search and a caller's own result list both end in Fill, which stores in
 * a row the texts shown as well as hidden values for sorting and for finding the mail again. The
 * commands work from the selected rows: SelectedResults turns them into MessageRowFields for the
 * hooks, the move or the save. Each hook is tested before it is called, so an unset one makes its
 * command do nothing.
 */
#include "store/ui/search_window.h"

#include "core/core_globals.h"
#include "core/date_format.h"
#include "core/day_count.h"
#include "core/file_helpers.h"
#include "core/html_conversion.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "store/mail_moves.h"
#include "store/mail_search.h"
#include "store/message_display.h"
#include "store/message_index.h"
#include "store/stored_message.h"
#include "store/ui/attachment_save_box.h"
#include "store/ui/folder_list.h"
#include "store/ui/move_to_picker.h"
#include "store/unread_list.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDragEnterEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TForm10* Form10 = nullptr;

namespace {

// The order has to match the header labels set in the constructor. ColumnCount stays last, as its
// value, 8, is the number of columns.
enum Column { Read, Attachment, From, Subject, Date, To, Folder, Id, ColumnCount };
constexpr int ImageRole = Qt::UserRole;        // the row image: 3 read, 1 unread, 4 answered
constexpr int DateTextRole = Qt::UserRole + 1; // the date as the index holds it
// The date as a number, kept on the Read column; the text in the Date column follows the user's
// date format and would not sort by time.
constexpr int DateRole = Qt::UserRole + 2;

// An entry that is empty in the language texts gives the fallback, so that no message or count
// loses its words.
QString Entry(std::size_t entry, const char* fallback) {
    const std::string text = LanguageTexts[entry];
    return QString::fromStdString(text.empty() ? fallback : text);
}

class ResultItem : public QTreeWidgetItem {
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    // Sorts by the column the tree is sorted by, or by date for an item that is in no tree yet.
    // The two columns without sortable text use their hidden numbers: in ascending order unread
    // (1) comes before read (3) and answered (4), and mails without attachments (-1) before those
    // with some (0).
    bool operator<(const QTreeWidgetItem& other) const override {
        const int column = treeWidget() != nullptr ? treeWidget()->sortColumn() : Date;
        switch (column) {
        case Read:
        case Attachment: {
            const int role = column == Read ? ImageRole : Qt::UserRole;
            return data(column, role).toInt() < other.data(column, role).toInt();
        }
        case Date:
            return data(Read, DateRole).toDouble() < other.data(Read, DateRole).toDouble();
        default:
            return text(column).compare(other.text(column), Qt::CaseInsensitive) < 0;
        }
    }
};

// The values go in by position, so their order must follow the members of MessageRowFields. The
// date is the hidden text in the index's form, not the one shown, because LookupMailRecord is
// later asked with it.
MessageRowFields FieldsOf(const QTreeWidgetItem& item) {
    return {item.text(From).toStdString(),    item.text(To).toStdString(),
            item.text(Subject).toStdString(), item.data(Read, DateTextRole).toString().toStdString(),
            item.text(Folder).toStdString(),  item.text(Id).toStdString()};
}

} // namespace

TForm10::TForm10(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form10"));
    setWindowTitle(QStringLiteral("Search"));
    Edit1 = Named(new QLineEdit(this), "Edit1");
    CheckBox1 =
        Named(new QCheckBox(QStringLiteral("Search only in Subject/Filenames/Adress"), this), "CheckBox1");
    CheckBox1->setChecked(true);
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    Button1 = Named(new QPushButton(QStringLiteral("Search"), this), "Button1");
    Button1->setDefault(true);
    ListView2 = Named(new QTreeWidget(this), "ListView2");
    ListView2->setColumnCount(ColumnCount);
    ListView2->setHeaderLabels({QString(), QStringLiteral("Attachment"), QStringLiteral("From"),
                                QStringLiteral("Subject"), QStringLiteral("Date"), QStringLiteral("To"),
                                QStringLiteral("Folder"), QStringLiteral("ID")});
    ListView2->setRootIsDecorated(false);
    ListView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView2->setSortingEnabled(true);
    ListView2->header()->setSortIndicatorShown(true);
    for (const auto& [column, width] : {std::pair{From, 200}, {Subject, 200}, {Date, 120}, {To, 120}})
        ListView2->setColumnWidth(column, width);
    ProgressBar1 = Named(new QProgressBar(this), "ProgressBar1");
    StatusBar1 = Named(new QLabel(QStringLiteral("0 Mails"), this), "StatusBar1");

    auto* form = new QFormLayout;
    form->addRow(Named(new QLabel(QStringLiteral("Enter the Word to search for:"), this), "Label1"), Edit1);
    form->addRow(QString(), CheckBox1);
    form->addRow(Named(new QLabel(QStringLiteral("Seach only in:"), this), "Label2"), ComboBox1);
    auto* top = new QHBoxLayout;
    top->addLayout(form, 1);
    top->addWidget(Button1, 0, Qt::AlignTop);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(StatusBar1, 1);
    bottom->addWidget(ProgressBar1);
    auto* all = new QVBoxLayout(this);
    all->addLayout(top);
    all->addWidget(ListView2, 1);
    all->addLayout(bottom);

    PopupMenu1 = Named(new QMenu(this), "PopupMenu1");
    const auto add = [this](const char* text, const char* name) {
        return Named(PopupMenu1->addAction(QString::fromLatin1(text)), name);
    };
    MoveTo1 = add("MoveTo", "MoveTo1");
    PopupMenu1->addSeparator();
    Reply1 = add("Reply", "Reply1");
    Forward1 = add("Forward", "Forward1");
    Sendagain1 = add("Send again", "Sendagain1");
    PopupMenu1->addSeparator();
    Addtocontacts1 = add("Add to contacts", "Addtocontacts1");
    AddtoSpamlist1 = add("Add to spam list", "AddtoSpamlist1");
    Deletefromspamlist1 = add("Delete from spam list", "Deletefromspamlist1");
    PopupMenu1->addSeparator();
    Saveaseml1 = add("Save as eml", "Saveaseml1");
    Saveashtml1 = add("Save as html", "Saveashtml1");
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(ListView2, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        // Hooks can be set after the constructor has run, so the commands are checked again each
        // time the menu opens.
        UpdateCommands();
        PopupMenu1->popup(ListView2->viewport()->mapToGlobal(at));
    });

    // Drags reach the window itself, which refuses them; the line edit
    // would take dropped text.
    setAcceptDrops(true);
    Edit1->setAcceptDrops(false);
    // The list has the focus while the user walks through the results, so its keys are caught in
    // eventFilter before the list handles them.
    ListView2->installEventFilter(this);

    connect(Button1, &QPushButton::clicked, this, &TForm10::Button1Click);
    connect(ListView2, &QTreeWidget::itemClicked, this, [this] { ShowSelected(false); });
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { ShowSelected(true); });
    connect(ListView2, &QTreeWidget::itemSelectionChanged, this, &TForm10::UpdateCommands);
    connect(MoveTo1, &QAction::triggered, this, &TForm10::MoveTo1Click);
    // The number paired with an action is handed to the Answer hook as its mode. It is copied into
    // the lambda, which runs long after the loop's own variables are gone.
    for (const auto& [action, mode] : {std::pair{Reply1, 3}, {Forward1, 1}, {Sendagain1, 2}})
        connect(action, &QAction::triggered, this, [this, mode = mode] {
            for (const MessageRowFields& row : SelectedResults())
                if (Hooks.Answer) Hooks.Answer(row, mode);
        });
    connect(Addtocontacts1, &QAction::triggered, this, [this] {
        const auto rows = SelectedResults();
        // The contact command takes exactly one row, unlike the spam list commands below, which go
        // through the whole selection.
        if (rows.size() == 1 && Hooks.AddToContacts) Hooks.AddToContacts(rows.front().From);
    });
    for (const auto& [action, onList] : {std::pair{AddtoSpamlist1, true}, {Deletefromspamlist1, false}})
        connect(action, &QAction::triggered, this, [this, onList = onList] {
            for (const MessageRowFields& row : SelectedResults())
                if (Hooks.BlackList) Hooks.BlackList(row.From, onList);
        });
    connect(Saveaseml1, &QAction::triggered, this, &TForm10::Saveaseml1Click);
    connect(Saveashtml1, &QAction::triggered, this, &TForm10::Saveashtml1Click);
    // Nothing is selected yet, so this turns all the commands off; it has to follow the creation
    // of the list and the actions.
    UpdateCommands();
}

void TForm10::FillFolderChoice() {
    ComboBox1->clear();
    // This entry has to stay first: Button1Click takes index 0 to mean all folders and compares no
    // text.
    ComboBox1->addItem(QString::fromLatin1(AllFolders));
    ComboBox1->addItems(FillFolderList());
    ComboBox1->setCurrentIndex(0);
}

void TForm10::ShowSearch() {
    FillFolderChoice();
    show();
    raise();
    Edit1->setFocus();
}

void TForm10::ShowResults(const std::vector<TMailFile>& mails) {
    // Fill only adds rows, so the former results have to be cleared by its callers.
    ListView2->clear();
    Fill(mails);
    show();
    raise();
}

// A command is on only if the number of selected rows suits it and the hook it needs is set.
// Moving and saving need no hook, as this window does them itself.
void TForm10::UpdateCommands() {
    const std::size_t selected = ListView2->selectedItems().size();
    for (QAction* a : {MoveTo1, Saveaseml1, Saveashtml1})
        a->setEnabled(selected > 0);
    for (QAction* a : {Reply1, Forward1, Sendagain1})
        a->setEnabled(selected > 0 && Hooks.Answer);
    Addtocontacts1->setEnabled(selected == 1 && Hooks.AddToContacts);
    AddtoSpamlist1->setEnabled(selected > 0 && Hooks.BlackList);
    Deletefromspamlist1->setEnabled(selected > 0 && Hooks.BlackList);
}

void TForm10::Button1Click() {
    const std::string text = Edit1->text().toStdString();
    if (text.empty()) {
        Modal().Message(this, QString::fromStdString(InfoCaption),
                        Entry(617, "Please enter a word to search for."), MessageKind::Information);
        return;
    }
    if (ComboBox1->currentIndex() < 0) ComboBox1->setCurrentIndex(0);
    // The index is still -1 if the box was never filled, as when only ShowResults was used; such a
    // search covers all folders too.
    const std::string folder =
        ComboBox1->currentIndex() <= 0 ? AllFolders : ComboBox1->currentText().toStdString();
    ListView2->clear();
    // With minimum and maximum both 0 the bar shows a busy state instead of a share done, since
    // the number of mails to go through is not known here.
    ProgressBar1->setMaximum(0);
    ProgressBar1->setValue(0);
    const std::vector<TMailFile> mails =
        SearchMails(text, folder, !CheckBox1->isChecked(), [this](std::size_t seen) {
            ProgressBar1->setValue(static_cast<int>(seen));
            repaint();
        });
    Fill(mails);
    // A real range with the value 0 ends the busy state and leaves the bar empty.
    ProgressBar1->setMaximum(1);
    ProgressBar1->setValue(0);
}

void TForm10::Fill(const std::vector<TMailFile>& mails) {
    // With sorting on, the tree would put each new row in its place as it is added, which is slow
    // for long lists; it is switched on again after the last one.
    ListView2->setSortingEnabled(false);
    const int dateFormat = CurrentSettings()->DateFormatIndex;
    for (const TMailFile& m : mails) {
        auto* item = new ResultItem;
        const std::string dateText = FormatDayCount(m.Date);
        // The unread list is asked with the index's date text, not with the date as shown. A mail
        // counts as read when it is not found there, and the answered image below wins over both.
        int image = FindUnread(m.Subject, m.From, dateText, m.Id, false) ? 1 : 3;
        if (m.Answered) image = 4;
        item->setData(Read, ImageRole, image);
        item->setData(Read, DateTextRole, QString::fromStdString(dateText));
        item->setData(Read, DateRole, m.Date);
        item->setData(Attachment, Qt::UserRole, m.Attachments.empty() ? -1 : 0);
        item->setText(Attachment, m.Attachments.empty() ? QString() : QStringLiteral("@"));
        item->setText(From, QString::fromStdString(m.From));
        item->setText(Subject, QString::fromStdString(m.Subject));
        item->setText(Date, QString::fromStdString(FormatDateTimeByOption(m.Date, dateFormat)));
        item->setText(To, QString::fromStdString(m.ToAddress));
        item->setText(Folder, QString::fromStdString(m.Folder));
        item->setText(Id, QString::fromStdString(m.Id));
        ListView2->addTopLevelItem(item);
    }
    ListView2->setSortingEnabled(true);
    // Switching sorting on uses the column sorted last; this sets the newest mails on top again
    // for every new result list.
    ListView2->sortItems(Date, Qt::DescendingOrder);
    StatusBar1->setText(QString::number(ListView2->topLevelItemCount()) + Entry(619, " Mails"));
    UpdateCommands();
}

// Walks the rows from top to bottom, so that the commands and the numbers in exported file names
// follow the order on the screen.
std::vector<MessageRowFields> TForm10::SelectedResults() const {
    std::vector<MessageRowFields> rows;
    for (int i = 0; i < ListView2->topLevelItemCount(); ++i)
        if (const QTreeWidgetItem* item = ListView2->topLevelItem(i); item->isSelected())
            rows.push_back(FieldsOf(*item));
    return rows;
}

void TForm10::ShowSelected(bool inViewer) {
    const QTreeWidgetItem* item = ListView2->currentItem();
    // The current row can be unselected, for instance after a click with Ctrl held on a selected
    // row. Then the first of the selected items is shown, and with none selected the hook is not
    // called.
    if (item == nullptr || !item->isSelected()) {
        const auto selected = ListView2->selectedItems();
        item = selected.isEmpty() ? nullptr : selected.front();
    }
    if (item != nullptr && Hooks.ShowMail) Hooks.ShowMail(FieldsOf(*item), inViewer);
}

// Handles the list's keys mostly on release. Returning true keeps a key from the list, false lets
// the list act on it as well.
bool TForm10::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ListView2 || (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease))
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    // Both halves of the key are swallowed, but only the press acts; otherwise the release would
    // close and show a second time.
    if (key->key() == Qt::Key_Escape) {
        if (event->type() == QEvent::KeyPress) {
            close();
            ShowSelected(false);
        }
        return true;
    }
    // A held key shows the row it ends on, not every row on the way; a
    // modifier alone changes no selection.
    if (event->type() == QEvent::KeyPress || key->isAutoRepeat()) return false;
    if (key->key() == Qt::Key_Control || key->key() == Qt::Key_Shift || key->key() == Qt::Key_Alt ||
        key->key() == Qt::Key_Meta)
        return false;
    if (key->key() == Qt::Key_A && key->modifiers().testFlag(Qt::ControlModifier)) {
        ListView2->selectAll();
        // Returning here skips ShowSelected, so selecting all rows opens no mail.
        return true;
    }
    ShowSelected(false);
    return false;
}

// The hook is told of each drag event and decides by its result whether the window and all its
// child widgets are painted again. An unset hook counts as false.
void TForm10::CountDragEvent() {
    if (!Hooks.CountDragOver || !Hooks.CountDragOver()) return;
    for (QWidget* w : findChildren<QWidget*>())
        w->update();
    update();
}

void TForm10::dragEnterEvent(QDragEnterEvent* event) {
    CountDragEvent();
    // Taken so that the moves keep coming (and are counted), but with no action.
    event->setDropAction(Qt::IgnoreAction);
    event->accept();
}

void TForm10::dragMoveEvent(QDragMoveEvent* event) {
    CountDragEvent();
    // The move itself is refused, so a drop is not offered anywhere on the window.
    event->ignore();
}

void TForm10::dropEvent(QDropEvent* event) {
    event->ignore();
}

void TForm10::MoveTo1Click() {
    // The picker is a shared window that may not exist yet; without it or without a selection
    // there is nothing to do.
    if (ListView2->selectedItems().isEmpty() || Form9 == nullptr) return;
    const std::string target = Form9->ChooseFolder();
    if (target.empty()) return; // closed without a folder: nothing moves
    // The selection is built before the Folder texts change below, because FieldsOf reads the
    // folder from that column and the move needs the folder the mail is still in.
    MailSelectionList selection = SelectionOfRows(SelectedResults());
    MoveSelectedMails(selection, target);
    // The moved mails stay in the results and only show their new folder. The loop runs over a
    // list of item pointers, so it reaches all of them even if the tree sorts itself anew when it
    // is sorted by folder.
    for (QTreeWidgetItem* item : ListView2->selectedItems())
        item->setText(Folder, QString::fromStdString(target));
    if (Hooks.MailsMoved) Hooks.MailsMoved();
    StatusBar1->setText(QString::number(ListView2->topLevelItemCount()) + Entry(619, " Mails"));
}

// Asks once for a file name, then looks up each selected mail again and passes it to `write` with
// a name of its own. The tries are separate, so a mail that fails is noted and the rest are still
// saved.
void TForm10::SaveSelected(const QString& filter, const char* extension,
                           const std::function<void(const TMailFile&, const std::string&)>& write) {
    const auto rows = SelectedResults();
    if (rows.empty()) return;
    const std::optional<QString> chosen = Modal().ChooseSaveFile(this, QString(), filter);
    if (!chosen) return;
    int n = 0;
    std::vector<std::string> failed;
    for (const MessageRowFields& row : rows) {
        TMailFile record;
        try {
            // The rows may be older than the store: a mail that is gone or marked deleted since
            // the search is reported instead of written.
            if (!LookupMailRecord(row.Id, row.DateText, row.From, row.Subject, row.ToAddress, record) ||
                record.Deleted) {
                failed.push_back("\"" + row.Subject + "\": no longer stored");
                continue;
            }
            write(record, ExportFileName(chosen->toStdString(), n, extension));
            // Counts only what was written, so a failed mail uses up no number. If the second of
            // three fails, the other two get 0 and 1 and the message says "2 saved." with one line
            // for the failure.
            ++n;
        } catch (const std::exception& e) {
            failed.push_back("\"" + row.Subject + "\": " + e.what());
        }
    }
    // The plain closing text needs at least one saved mail and no failure; otherwise the count is
    // given, even when it is 0.
    QString text =
        n > 0 && failed.empty() ? Entry(624, "Finished.") : QString::number(n) + QStringLiteral(" saved.");
    for (const std::string& f : failed)
        text += QStringLiteral("\nNot saved: ") + QString::fromStdString(f);
    Modal().Message(this, QString::fromStdString(InfoCaption), text,
                    failed.empty() ? MessageKind::Information : MessageKind::Error);
}

void TForm10::Saveaseml1Click() {
    SaveSelected(QStringLiteral("eml (*.eml)"), ".eml", [](const TMailFile& record, const std::string& file) {
        // An exception from building or writing the file ends up in SaveSelected's list of
        // failures.
        WriteStringToFile(StoredMailAsEml(record), file);
    });
}

void TForm10::Saveashtml1Click() {
    SaveSelected(QStringLiteral("html (*.html)"), ".html",
                 [this](const TMailFile& found, const std::string& file) {
                     // The found record is const here, so ShowStoredMessage is given a copy of it.
                     TMailFile record = found;
                     StringList paths;
                     AttachmentSaveBox report(this);
                     // The page is written to one temporary file, the same for every mail, so it
                     // has to be read back before the next mail is handled. The name given here is
                     // relative, while the read below puts UserFolder in front.
                     const bool html = ShowStoredMessage(record, "temp/Export.html",
                                                         CidLinkMode::ProfileFolder, false, paths, report);
                     const std::string page = ReadFileToString(UserFolder + "temp/Export.html");
                     // A true result means the page is HTML already and is saved as it is;
                     // otherwise the text is first made into an HTML page.
                     WriteStringToFile(html ? page : TextToHtmlPage(page, false, true), file);
                 });
}

} // namespace zora
