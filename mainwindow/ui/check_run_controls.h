#pragma once
// The main window's part in the mail check run: the check button with its
// drop-down menu, the "Check Mail" menu, the tray's "Check-Mail" item, Ctrl+E,
// the progress bar, the stop timer and the automatic-check countdown.

#include "transfer/check_run.h"

#include <QObject>

class QAction;
class QMenu;
class QProgressBar;
class QTimer;

namespace zora {

class TForm1;

class CheckRunControls : public QObject, public CheckRunWindow {
    Q_OBJECT
public:
    // Builds the controls into the window and reports the runs to it.
    explicit CheckRunControls(TForm1* form);
    ~CheckRunControls() override;

    QMenu* CheckMail2;          // main menu "Check Mail", made by the window
    QMenu* Account1;            // one entry per account
    QMenu* Accountwithheader1;  // the same, headers first
    QAction* Checkallaccounts1; // "Check all accounts"
    QMenu* CheckMail1;          // tray menu "Check-Mail"
    QMenu* PopupMenu5;          // drop-down of the check button
    QProgressBar* ProgressBar1;
    QTimer* Timer; // stops a check, 2000 ms

    // The image the check button shows: 13 idle, 22 busy.
    int CheckButtonImage() const { return image_; }

    // Per-account menu entries carry the account's name in their data.
    void OnChkMail(QAction* item);
    void OnChkMail2(QAction* item);

    bool CheckButtonIdle() const override { return image_ == kIdleImage; }
    void ShowCheckBusy() override;
    void ShowCheckIdle() override;
    void StartStopTimer() override;
    void StopStopTimer() override;
    void SetCheckProgress(int position) override;
    void SetCheckProgressMaximum(int maximum) override;
    void AddLogLine(const std::string& text) override;
    void TakeSessionLog() override;
    void RebuildFolderTree() override;
    void RefillMessageList() override;
    void PlayNewMailSound() override;
    void ShowNewMailTicker() override;

private:
    static constexpr int kIdleImage = 13;
    static constexpr int kBusyImage = 22;
    void ShowImage(int image);

    TForm1* form_;
    int image_ = kIdleImage;
};

} // namespace zora
