/*
 * Lists the headers of the mails waiting on a server so that the user can mark each for download
 * or deletion before the account is fetched. LoadServerHeaders runs the dialog modally while jobs
 * given to RunOnPreviewServer read from the server and post each result back to the main thread,
 * where it becomes a row. A Session shared by both sides tells late results that their showing is
 * over. serverBusy_ holds back previews and keep-alives while headers or a mail are being read. At
 * the end the marks become skip flags and queued deletions, unless the connection was lost.
 */
#include "transfer/ui/server_preview_window.h"

#include "compose/ui/open_windows.h"
#include "core/file_helpers.h"
#include "core/language_texts.h"
#include "core/main_thread_queue.h"
#include "core/ui/modal_windows.h"
#include "maillib/message.h"
#include "transfer/transfer_globals.h"

#include <atomic>
#include <filesystem>
#include <fstream>

#include <QAction>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TemPrw* emPrw = nullptr;

namespace {

constexpr int kKeepAliveMs = 5000;
constexpr const char* kFailureMessage = "Failure by downloading message";
// Numbers in LanguageTexts, one per column; the position in the array is the column's number.
constexpr int kColumnEntries[TemPrw::ColumnCount] = {298, 299, 666, 667, 300, 301, 302, 303};

// The pictures of ImageList1: 0 mark off, 1 mark on, 2 a new mail, 3 flagged deleted on the server.
QIcon Picture(int index) {
    QPixmap pixmap(16, 16);
    // A new QPixmap is uninitialised, so it needs this before anything is drawn.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    switch (index) {
    case 0:
        p.setPen(QPen(Qt::gray, 1));
        p.drawRect(2, 2, 11, 11);
        break;
    case 1:
        p.setPen(QPen(Qt::gray, 1));
        p.drawRect(2, 2, 11, 11);
        p.setPen(QPen(QColor(0, 128, 0), 2));
        p.drawLine(4, 8, 7, 11);
        p.drawLine(7, 11, 12, 4);
        break;
    case 2:
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(30, 100, 220));
        p.drawEllipse(4, 4, 8, 8);
        break;
    default:
        p.setPen(QPen(QColor(200, 0, 0), 2));
        p.drawLine(4, 4, 12, 12);
        p.drawLine(12, 4, 4, 12);
        break;
    }
    return QIcon(pixmap);
}

} // namespace

// One showing of the window. The check thread's jobs hold it; once the window
// has closed they stop and their results are dropped.
struct TemPrw::Session {
    // Read by the server jobs and written by the main thread, hence atomic.
    std::atomic<bool> closed{false};
    TemPrw* window = nullptr; // main thread only
};

TemPrw::TemPrw(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("emPrw"));
    setWindowFlag(Qt::WindowStaysOnTopHint);
    resize(920, 440);
    auto* layout = new QVBoxLayout(this);
    ListView2 = new QTreeWidget(this);
    ListView2->setObjectName(QStringLiteral("ListView2"));
    ListView2->setColumnCount(ColumnCount);
    ListView2->setRootIsDecorated(false);
    ListView2->setSelectionMode(QAbstractItemView::ExtendedSelection);
    ListView2->setAllColumnsShowFocus(true);
    ListView2->setContextMenuPolicy(Qt::CustomContextMenu);
    ListView2->installEventFilter(this);
    // Wide enough for a sender's name and address and the date with its time.
    ListView2->header()->resizeSection(Sender, 230);
    ListView2->header()->resizeSection(Subject, 190);
    ListView2->header()->resizeSection(DownloadMark, 75);
    ListView2->header()->resizeSection(DeleteMark, 55);
    ListView2->header()->resizeSection(Date, 150);
    layout->addWidget(ListView2, 1);
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    layout->addWidget(ProgressBar1);

    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    auto* buttons = new QHBoxLayout(panel);
    const auto button = [&](const char* name) {
        auto* b = new QPushButton(panel);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoDefault(false);
        return b;
    };
    TntButton1 = button("TntButton1");
    TntButton2 = button("TntButton2");
    BitBtn1 = button("BitBtn1");
    BitBtn2 = button("BitBtn2");
    buttons->addWidget(TntButton1);
    buttons->addWidget(TntButton2);
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addWidget(panel);

    PopupMenu1 = new QMenu(this);
    const auto item = [&](const char* name) {
        QAction* a = PopupMenu1->addAction(QString());
        a->setObjectName(QString::fromLatin1(name));
        return a;
    };
    Filter1 = item("Filter1");
    Filter1->setText(QStringLiteral("Filter"));
    Filter1->setEnabled(false); // the rule editor comes with the filter windows
    Replay1 = item("Replay1");
    Invertselection1 = item("Invertselection1");
    Invertselectiondelete1 = item("Invertselectiondelete1");
    oogledownload1 = item("oogledownload1");
    oogledelete1 = item("oogledelete1");
    PopupMenu1->addSeparator();
    Preview1 = item("Preview1");

    Timer1 = new QTimer(this);
    Timer1->setInterval(kKeepAliveMs);

    connect(BitBtn1, &QPushButton::clicked, this, &TemPrw::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &TemPrw::BitBtn2Click);
    connect(TntButton1, &QPushButton::clicked, this, &TemPrw::Invertselection1Click);
    connect(TntButton2, &QPushButton::clicked, this, &TemPrw::Invertselectiondelete1Click);
    connect(Invertselection1, &QAction::triggered, this, &TemPrw::Invertselection1Click);
    connect(Invertselectiondelete1, &QAction::triggered, this, &TemPrw::Invertselectiondelete1Click);
    // Both menu toggles act on the current row, while Preview1 and Replay1 act on the one selected
    // row.
    connect(oogledownload1, &QAction::triggered, this,
            [this] { ToggleDownload(ListView2->currentIndex().row()); });
    connect(oogledelete1, &QAction::triggered, this,
            [this] { ToggleDelete(ListView2->currentIndex().row()); });
    connect(Preview1, &QAction::triggered, this, &TemPrw::Preview1Click);
    connect(Replay1, &QAction::triggered, this, &TemPrw::Replay1Click);
    connect(ListView2, &QTreeWidget::itemClicked, this, &TemPrw::ListView2Clicked);
    connect(ListView2, &QTreeWidget::itemDoubleClicked, this, [this] { Preview1Click(); });
    connect(ListView2, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { PopupMenu1->popup(ListView2->viewport()->mapToGlobal(at)); });
    connect(Timer1, &QTimer::timeout, this, &TemPrw::Timer1Timer);
    ApplyLanguage();
}

TemPrw::~TemPrw() {
    // Jobs still under way hold their own reference to the session; this flag makes their posted
    // results return before they use the window pointer, which still points here.
    if (session_) session_->closed = true;
}

void TemPrw::ApplyLanguage() {
    QStringList headers;
    for (const int entry : kColumnEntries)
        headers << QString::fromStdString(LanguageTexts[entry]);
    ListView2->setHeaderLabels(headers);
    setWindowTitle(QString::fromStdString(LanguageTexts[291]));
    BitBtn1->setText(QString::fromStdString(LanguageTexts[424]));
    BitBtn2->setText(QString::fromStdString(LanguageTexts[310]));
    Preview1->setText(QString::fromStdString(LanguageTexts[250]));
    Replay1->setText(QString::fromStdString(LanguageTexts[528]));
    Invertselection1->setText(QString::fromStdString(LanguageTexts[662]));
    TntButton1->setText(QString::fromStdString(LanguageTexts[662]));
    Invertselectiondelete1->setText(QString::fromStdString(LanguageTexts[663]));
    TntButton2->setText(QString::fromStdString(LanguageTexts[663]));
    oogledownload1->setText(QString::fromStdString(LanguageTexts[664]));
    oogledelete1->setText(QString::fromStdString(LanguageTexts[665]));
}

// Runs one showing for messages 1 to count, fills skipFlags from the marks and returns once the
// dialog has ended. With no mails nothing is shown and skipFlags comes back empty, as it does
// after a lost connection, where SkipAccountDownload is set as well.
void TemPrw::LoadServerHeaders(int count, const TMailAccount& account, StringList& skipFlags) {
    PreviewAccount = account;
    // Changed in this window's copy only; the caller's account keeps its setting.
    PreviewAccount.DeleteFromServer = false;
    ListView2->clear();
    rows_.clear();
    connectionLost_ = false;
    skipFlags.Clear();
    if (count <= 0) return;
    // Has to come before StartHeaderLoad, because it would overwrite the title that carries the
    // counter.
    ApplyLanguage();
    // A new session for each showing: results still queued from an earlier one see their own
    // closed flag and are not added to this list.
    session_ = std::make_shared<Session>();
    session_->window = this;
    StartHeaderLoad(count);
    Timer1->start();
    Modal().Exec(*this);
    Timer1->stop();
    // From here on late results are dropped. The busy flag is reset by hand below because a job
    // that finds the session closed no longer does it.
    session_->closed = true;
    session_->window = nullptr;
    session_.reset();
    loading_ = false;
    serverBusy_ = false;
    if (connectionLost_) {
        // Nothing can be fetched or deleted on a connection that is gone.
        SkipAccountDownload = true;
        return;
    }
    skipFlags = SkipFlagsOf(rows_);
}

void TemPrw::StartHeaderLoad(int count) {
    loading_ = true;
    serverBusy_ = true;
    BitBtn1->setEnabled(false); // the marks are complete only once every header is here
    ProgressBar1->setRange(0, count);
    ProgressBar1->setValue(0);
    ProgressBar1->show();
    setWindowTitle(QString::fromStdString(LanguageTexts[291]) + QStringLiteral(" (0/%1)").arg(count));
    // Copied, like the session below, so that the job reads no members of the window from the
    // other thread.
    const std::string accountName = PreviewAccount.Name;
    const std::shared_ptr<Session> session = session_;
    const bool posted = RunOnPreviewServer([session, count, accountName](PreviewServer& server) {
        int failures = 0;
        bool lost = false;
        // Each pass posts exactly one row, a failed one included, so that row i stays message i +
        // 1. If the connection goes at message 3 of 5, FetchHeader is not called for 4 and 5, all
        // three become failed rows, and the load ends with failures 3 and lost true.
        for (int n = 1; n <= count && !session->closed; ++n) {
            ServerHeaderRow row;
            if (!lost) {
                TIdMessage header;
                std::int64_t size = -1;
                bool deleted = false;
                if (server.FetchHeader(n, header, size, deleted)) {
                    row = MakeServerHeaderRow(header, size, deleted, accountName);
                } else {
                    ++failures;
                    // A header can fail alone; only a dropped connection ends the fetching.
                    lost = !server.Connected();
                    row = FailedServerHeaderRow();
                }
            } else {
                ++failures;
                row = FailedServerHeaderRow();
            }
            // The session is checked again on the main thread, as the dialog may have closed
            // between posting and running.
            PostToMainThread([session, row = std::move(row)]() mutable {
                if (!session->closed && session->window) session->window->AddRow(std::move(row));
            });
        }
        PostToMainThread([session, failures, lost] {
            if (!session->closed && session->window) session->window->HeaderLoadEnded(failures, lost);
        });
    });
    if (!posted) {
        // No check waits with a server: every row is a failure.
        for (int n = 1; n <= count; ++n)
            AddRow(FailedServerHeaderRow());
        // Reported as a lost connection, so BitBtn1 stays disabled and LoadServerHeaders skips the
        // account.
        HeaderLoadEnded(count, true);
    }
}

// Appends to the list and to rows_ together; the two are matched by index alone, so neither may be
// sorted or shortened on its own.
void TemPrw::AddRow(ServerHeaderRow row) {
    auto* item = new QTreeWidgetItem(ListView2);
    item->setText(Sender, QStringLiteral(" ") + QString::fromStdString(row.Sender));
    item->setText(Subject, QString::fromStdString(row.Subject));
    item->setText(Date, QString::fromStdString(row.DateText));
    item->setText(To, QString::fromStdString(row.To));
    item->setText(MessageId, QString::fromStdString(row.MessageId));
    item->setText(Size, QString::fromStdString(row.SizeText));
    // One state wins: a failure before a deletion flag, and that before a new mail. A known mail
    // gets no picture.
    if (row.Failed) {
        item->setText(DownloadMark, QString::fromLatin1(kPreviewFailureText));
        item->setText(DeleteMark, QString::fromLatin1(kPreviewFailureText));
    } else if (row.FlaggedDeleted) {
        item->setIcon(Sender, Picture(3));
    } else if (!row.Known) {
        item->setIcon(Sender, Picture(2));
    }
    // Must precede ShowMarks, which reads the marks from rows_. The moved row is not used
    // afterwards.
    rows_.push_back(std::move(row));
    ShowMarks(static_cast<int>(rows_.size()) - 1);
    ProgressBar1->setValue(static_cast<int>(rows_.size()));
    setWindowTitle(QString::fromStdString(LanguageTexts[291]) +
                   QStringLiteral(" (%1/%2)").arg(rows_.size()).arg(ProgressBar1->maximum()));
}

// Ends the loading state before any message is shown. BitBtn1 is freed if the connection held,
// even when single headers failed.
void TemPrw::HeaderLoadEnded(int failures, bool connectionLost) {
    loading_ = false;
    serverBusy_ = false;
    connectionLost_ = connectionLost;
    ProgressBar1->hide();
    setWindowTitle(QString::fromStdString(LanguageTexts[291]) + QStringLiteral(" (%1)").arg(rows_.size()));
    BitBtn1->setEnabled(!connectionLost);
    if (connectionLost) Timer1->stop();
    if (failures == 0) return;
    // One message for the whole list, however many headers failed.
    QString text = QString::fromLatin1(kFailureMessage);
    if (connectionLost)
        text +=
            QStringLiteral("\n\nThe connection to the server was lost: nothing is downloaded or deleted.");
    Modal().Message(this, QString::fromStdString(InfoCaption), text, MessageKind::Error);
}

void TemPrw::ShowMarks(int row) {
    QTreeWidgetItem* item = ListView2->topLevelItem(row);
    if (item == nullptr || row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    item->setIcon(DownloadMark, Picture(rows_[row].Download ? 1 : 0));
    item->setIcon(DeleteMark, Picture(rows_[row].Delete ? 1 : 0));
}

void TemPrw::ToggleDownload(int row) {
    // Also catches -1, the row when the list has no current item.
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    rows_[row].Download = !rows_[row].Download;
    ShowMarks(row);
}

void TemPrw::ToggleDelete(int row) {
    if (row < 0 || static_cast<std::size_t>(row) >= rows_.size()) return;
    rows_[row].Delete = !rows_[row].Delete;
    ShowMarks(row);
}

void TemPrw::ListView2Clicked(QTreeWidgetItem* item, int column) {
    const int row = ListView2->indexOfTopLevelItem(item);
    if (column == DownloadMark) ToggleDownload(row);
    if (column == DeleteMark) ToggleDelete(row);
}

bool TemPrw::eventFilter(QObject* watched, QEvent* event) {
    if (watched != ListView2 || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const int row = ListView2->currentIndex().row();
    // Returning true keeps Space and D from the list, which would otherwise use them for its own
    // selection and type-ahead search.
    if (key->key() == Qt::Key_Space) {
        ToggleDownload(row);
        return true;
    }
    if (key->key() == Qt::Key_D) {
        ToggleDelete(row);
        return true;
    }
    return false;
}

// Flips the mark of every row, whatever is selected: on, off, on becomes off, on, off.
void TemPrw::Invertselection1Click() {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        ToggleDownload(static_cast<int>(i));
}

void TemPrw::Invertselectiondelete1Click() {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        ToggleDelete(static_cast<int>(i));
}

void TemPrw::BitBtn1Click() {
    // While loading the rows are incomplete, and after a lost connection nothing may be queued.
    if (loading_ || connectionLost_) return;
    // Only the deletions are queued here; the download marks reach the caller as skip flags after
    // the dialog has returned.
    QueueMarkedDeletions(rows_, ServerDeleteList);
    accept();
}

void TemPrw::BitBtn2Click() {
    // LoadServerHeaders still hands back skip flags after a reject, so the refusal of the whole
    // account travels in this flag and not in them.
    SkipAccountDownload = true;
    reject();
}

int TemPrw::SelectedRow() const {
    const QList<QTreeWidgetItem*> selected = ListView2->selectedItems();
    // None or several selected give -1, so preview and reply need exactly one row.
    if (selected.size() != 1) return -1;
    return ListView2->indexOfTopLevelItem(selected.front());
}

void TemPrw::Preview1Click() {
    const int row = SelectedRow();
    if (row < 0 || serverBusy_ || !session_) return;
    // Blocks further previews and keep-alives until the result is back; undone below if no job was
    // posted.
    serverBusy_ = true;
    const std::shared_ptr<Session> session = session_;
    // Messages count from 1 on the server, rows from 0: row 4 asks for message 5.
    const bool posted = RunOnPreviewServer([session, number = row + 1](PreviewServer& server) {
        if (session->closed) return;
        std::string raw;
        const bool ok = server.FetchWhole(number, raw);
        PostToMainThread([session, ok, raw = std::move(raw)] {
            if (session->closed || !session->window) return;
            // Cleared on success and failure alike, before a message or the viewer opens, so that
            // keep-alives can go on meanwhile.
            session->window->serverBusy_ = false;
            if (!ok) {
                Modal().Message(session->window, QString::fromStdString(InfoCaption),
                                QString::fromLatin1(kFailureMessage), MessageKind::Error);
                return;
            }
            session->window->ShowPreviewedMail(raw);
        });
    });
    if (!posted) serverBusy_ = false;
}

void TemPrw::ShowPreviewedMail(const std::string& raw) {
    const std::string path = NewPreviewFileName();
    std::error_code ec;
    // This call stands outside the try, hence the overload that reports through ec instead of
    // throwing.
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    try {
        ReplaceScratchFile(path, raw);
    } catch (const std::exception& e) {
        Modal().Message(this, QString::fromStdString(InfoCaption), QString::fromLocal8Bit(e.what()),
                        MessageKind::Error);
        return;
    }
    lastPreviewFile_ = path;
    // A mail file: the viewer shows it with nothing remote. Owned by this
    // window, so that the modal preview leaves it usable.
    OpenMailViewer(path, this);
}

void TemPrw::Replay1Click() {
    const int row = SelectedRow();
    if (row < 0) return;
    const ServerHeaderRow& r = rows_[row];
    OpenNewMailEditor(PreviewAccount.Name, r.Sender, "Re: " + r.Subject, "", "", this);
}

// Every five seconds, uses the idle connection while the user reads the list. It stands back while
// a header load or a preview has the server, and the check inside the job covers a dialog that
// ended before the job ran.
void TemPrw::Timer1Timer() {
    if (serverBusy_ || !session_) return;
    const std::shared_ptr<Session> session = session_;
    RunOnPreviewServer([session](PreviewServer& server) {
        if (!session->closed) server.KeepAlive();
    });
}

} // namespace zora
