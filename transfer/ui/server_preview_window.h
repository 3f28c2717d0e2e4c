#pragma once
// The server preview (TemPrw, "Mail-Preview"): the headers of the mails
// waiting on the server before a headers-first check downloads anything.
// The user marks which to download and which to delete on the server, may
// read one mail in a viewer or answer its sender. The headers are read on
// the check's thread, which waits meanwhile (server_preview.h); the window
// shows how far that got and never waits on the network itself.

#include "transfer/server_preview.h"
#include "transfer/server_preview_rows.h"

#include <memory>
#include <vector>

#include <QDialog>

class QAction;
class QMenu;
class QProgressBar;
class QPushButton;
class QTimer;
class QTreeWidget;
class QTreeWidgetItem;

namespace zora {

class TemPrw : public QDialog, public ServerPreview {
public:
    explicit TemPrw(QWidget* parent = nullptr);
    ~TemPrw() override;

    // Columns of ListView2.
    enum Column { Sender, Subject, DownloadMark, DeleteMark, Date, To, MessageId, Size, ColumnCount };

    void LoadServerHeaders(int count, const TMailAccount& account, StringList& skipFlags) override;

    QTreeWidget* ListView2;
    QProgressBar* ProgressBar1; // how many headers have come
    QPushButton *BitBtn1, *BitBtn2, *TntButton1, *TntButton2;
    QTimer* Timer1; // the keep-alive NOOP
    QMenu* PopupMenu1;
    QAction *Filter1, *Replay1, *Invertselection1, *Invertselectiondelete1, *oogledownload1, *oogledelete1,
        *Preview1;

    const std::vector<ServerHeaderRow>& Rows() const { return rows_; }
    bool Loading() const { return loading_; }
    // The path of the last mail saved by Preview (for the log and the tests).
    const std::string& LastPreviewFile() const { return lastPreviewFile_; }

    void ToggleDownload(int row);
    void ToggleDelete(int row);
    void BitBtn1Click();
    void BitBtn2Click();
    void Invertselection1Click();
    void Invertselectiondelete1Click();
    void Preview1Click();
    void Replay1Click();

protected:
    // Space and "d" in the list toggle the current row's marks.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Session;

    void ApplyLanguage();
    void StartHeaderLoad(int count);
    void AddRow(ServerHeaderRow row);
    void HeaderLoadEnded(int failures, bool connectionLost);
    void ShowMarks(int row);
    int SelectedRow() const; // the one selected row, -1 for none or several
    void ListView2Clicked(QTreeWidgetItem* item, int column);
    void Timer1Timer();
    void ShowPreviewedMail(const std::string& raw);

    std::shared_ptr<Session> session_;
    TMailAccount PreviewAccount;
    std::vector<ServerHeaderRow> rows_;
    bool loading_ = false;
    bool serverBusy_ = false; // a job of this window runs on the check thread
    bool connectionLost_ = false;
    std::string lastPreviewFile_;
};

extern TemPrw* emPrw;

} // namespace zora
