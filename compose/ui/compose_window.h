#pragma once
// The compose window: the header (recipient, sending account, subject,
// attachments; CC and BCC below), the command and formatting toolbars, the
// menu, and the HTML editing surface (editor_surface.h). The send and save
// paths read the window directly; its commands are in compose_commands.cpp
// and compose_attachments.cpp.

#include "core/string_list.h"
#include "store/mail_records.h"

#include <cstdint>
#include <string>
#include <vector>

#include <QList>
#include <QMainWindow>
#include <QPixmap>

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTimer;
class QToolBar;
class QToolButton;

namespace zora {

class EditorBrowser;
class MailBrowser;
class TExplorerDrop;

// The pictures of the priority menu and button: entries 17 to 21 of the
// main window's list images (set at start-up; none in a window of its own).
extern const QList<QPixmap>* EditorPriorityImages;

class TZEditor : public QMainWindow {
    Q_OBJECT
public:
    explicit TZEditor(QWidget* parent = nullptr);
    ~TZEditor() override;

    // Header panel.
    QWidget* Panel1;
    QPushButton* button2;      // "To:", the contact picker: comes with the address book
    QComboBox* ComboBox2;      // the recipients, offering the collected addresses
    QComboBox* ComboBox1;      // the account the mail goes out from
    QLineEdit* Edit4;          // the subject
    QPushButton* Button4;      // "Attach"
    QListWidget* TntListView1; // attachments: caption the file name, Qt::UserRole the path
    QMenu* AttachmentMenu;
    QAction* Open1;
    QAction* Delete1;
    // CC/BCC panel.
    QWidget* Panel4;
    QPushButton* Button1; // "Cc:"
    QLineEdit* Edit2;
    QPushButton* Button3; // "BCc:"
    QLineEdit* Edit3;

    QToolBar* ToolBar2;
    QToolButton* SpeedButton5;   // "Send": comes with sending
    QToolButton* SpeedButton4;   // "Save in to send"
    QToolButton* SpeedButton3;   // "Save in Draft"
    QToolButton* SpeedButton1;   // "Signature"
    QToolButton* ToolButton4;    // "Template", with PopupMenu2
    QToolButton* TntToolButton1; // "Priority", with PopupMenu3
    QMenu* PopupMenu2;
    QMenu* PopupMenu3;
    QAction *N51, *N41, *N31, *N21, *N11; // priority, top to bottom

    QToolBar* StandardToolBar;
    QComboBox* BlockFormatCombo;
    QComboBox* FontName;
    QComboBox* TextSizeCombo;
    QToolButton *TntToolButton3, *TntToolButton4;                       // undo, redo
    QToolButton *BoldButton, *ItalicButton, *UnderlineButton;           //
    QToolButton *ToolButton1, *ToolButton2, *ToolButton5;               // left, center, right
    QToolButton *ToolButton3, *ToolButton6, *ToolButton7, *ToolButton8; // colour, image, properties, link

    EditorBrowser* WebBrowser1;

    QMenu* File1;
    QAction *Send1, *SaveinToSend1, *Saveashtml1, *Exit1;
    QAction* Groups1; // the mail-group picker
    QMenu* Options1;
    QAction *CCBCC1, *HTML1, *Readingconfirmation1, *Unicode1, *Zipattachments1;
    QAction* Morestylingoptionsentershiftenter1;
    QMenu* PopupMenu1; // the surface's context menu
    QAction *Cut1, *Copy1, *Paste1, *Addimage1;

    TExplorerDrop* ExplorerDrop1;

    QTimer* Timer1; // 500 ms: closes after a completed send or save
    QTimer* Timer3; // takes the window back after a failed send
    QTimer* Timer4; // 4000 ms: the document's charset
    QTimer* Timer5; // 1000 ms, once after showing: the block formats

    bool CloseConfirmed = false;
    int ReportJob = -1;     // the window's panel in the send report
    TMailFile AnsweredMail; // the mail answered or sent again; empty otherwise
    std::string ReplyToId;  // the Id of the mail answered
    bool SendAgain = false;
    bool Sending = false;    // a send job of this window runs: the window cannot close
    int SlotIndex = -1;      // its place in EditorWindows
    StringList RelatedFiles; // pictures the page shows from files

    // The editing surface's state (editor_surface.cpp).
    bool DocumentEditable = false;      // a page is loaded and in design mode
    MailBrowser* TextBrowser = nullptr; // the hidden page the plain text is read from

    // 1 (N11, the lowest) to 5 (N51, the highest); 3 when none is checked.
    int PriorityFromMenu() const;
    // Every attached file can be read now; else a message names the first
    // that cannot, and sending must not go on.
    bool CheckAttachmentsAccessible();
    // " (" + the attached files' size in kb + "kb)", or empty.
    std::string AttachmentSizeText() const;
    // The attachments' paths, in list order.
    std::vector<std::string> AttachmentPaths() const;
    // Adds files to the attachment list (dropped, chosen, of templates or
    // forwarded mail); paths are not checked here.
    void AddAttachments(const QStringList& paths);

    // The send thread's SMTP progress (any thread): in write mode the byte
    // count reaches SendProgress on the main thread.
    void IdSMTP1Work(bool writing, std::int64_t count);

    // The commands (compose_commands.cpp), named for their controls.
    // Keystrokes go to the editing surface.
    void SetWBFocus();
    void SpeedButton1Click();
    // Applies the user template of that name (compose_templates.cpp).
    void TemplateItemClick(const QString& name);
    void PriorityItemClick(QAction* item);
    void Button4Click();
    void Open1Click();
    void Delete1Click();
    void CCBCC1Click();
    // A mail group's To, CC and BCC into the address fields.
    void Groups1Click();
    void HTML1Click();
    void Unicode1Click();
    void Morestylingoptionsentershiftenter1Click();
    void Saveashtml1Click();
    void Addimage1Click();
    void BlockFormatComboChange();
    void FontNameChange();
    void TextSizeComboChange();
    void ToolButton3Click();
    void ToolButton7Click();
    void ToolButton8Click();
    // Sending and storing (compose_sending.cpp): Send, "Save in Draft" and
    // "Save in to send".
    void StartSend();
    // Locks (false) or gives back (true) everything of the window a send reads.
    void EnableEditing(bool enabled);
    void SpeedButton3Click();
    void SpeedButton4Click();
    void Timer1Timer();
    void Timer3Timer();
    void Timer5Timer();
    // The caption: subject + AttachmentSizeText.
    void ShowCaption();
    // Lays the header out again after a change of its parts.
    void LayoutHeader();

signals:
    void SendProgress(qint64 bytes);

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void BuildHeader();
    void BuildToolbars();
    void BuildMenus();
    void BuildSurface();
    void FillFontNames();
    void ApplyFormattingEnabled();
};

extern TZEditor* ZEditor;

} // namespace zora
