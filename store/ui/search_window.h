#pragma once
// The search window: the mails holding every word typed, in the header
// fields (and attachment names) or in the whole mail, of one folder or of
// all; the results shown, opened, moved, answered, saved as files, and
// their senders made contacts or put on or off the black list.

#include "store/mail_records.h"
#include "store/store_window.h"

#include <functional>
#include <string>
#include <vector>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QLabel;
class QLineEdit;
class QMenu;
class QProgressBar;
class QPushButton;
class QTreeWidget;

namespace zora {

// What the window asks of the windows around it; an empty hook does nothing
// and its menu command is disabled.
struct SearchWindowHooks {
    std::function<void(const MessageRowFields&, bool inViewer)> ShowMail;
    // 1 forward, 2 send again, 3 reply.
    std::function<void(const MessageRowFields&, int mode)> Answer;
    std::function<void(const std::string& from)> AddToContacts;
    // The sender's address onto (true) or off the black list.
    std::function<void(const std::string& from, bool add)> BlackList;
    // Mails were moved: the main window's list follows.
    std::function<void()> MailsMoved;
    // A drag event over the window, counted with the main window's: true
    // when the window is to be redrawn whole.
    std::function<bool()> CountDragOver;
};

class TForm10 : public QDialog {
public:
    explicit TForm10(QWidget* parent = nullptr);

    QLineEdit* Edit1;
    QCheckBox* CheckBox1; // headers only
    QComboBox* ComboBox1; // "All" and the folders
    QPushButton* Button1; // "Search"
    QTreeWidget* ListView2;
    QProgressBar* ProgressBar1;
    QLabel* StatusBar1;
    QMenu* PopupMenu1;
    QAction *MoveTo1, *Reply1, *Forward1, *Sendagain1, *Addtocontacts1, *AddtoSpamlist1, *Deletefromspamlist1,
        *Saveaseml1, *Saveashtml1;

    SearchWindowHooks Hooks;

    // The main window's search command: the folder choice filled, shown.
    void ShowSearch();
    // The folder choice: "All", then the folder list.
    void FillFolderChoice();
    // Mails found elsewhere (the address searches) as the results, newest
    // first, with their count; the window shown, not modal.
    void ShowResults(const std::vector<TMailFile>& mails);
    void Button1Click();
    // The results, the topmost first.
    std::vector<MessageRowFields> SelectedResults() const;
    void MoveTo1Click();
    void Saveaseml1Click();
    void Saveashtml1Click();

protected:
    // Nothing can be dropped here; each drag event is counted.
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    // The result list's keys: Escape closes (the selected row is still
    // shown), Ctrl+A selects every row, any other key but a modifier alone
    // shows the selected row.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CountDragEvent();
    void Fill(const std::vector<TMailFile>& mails);
    void ShowSelected(bool inViewer);
    void UpdateCommands();
    // Writes each selected mail with `write` to the chosen name plus its
    // number; tells how many were written and which failed.
    void SaveSelected(const QString& filter, const char* extension,
                      const std::function<void(const TMailFile&, const std::string&)>& write);
};

extern TForm10* Form10;

} // namespace zora
