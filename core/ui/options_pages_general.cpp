// The options pages General, Interface, Default settings,
// Sounds/Notification, Clean-up, Security and Language.

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/language_texts.h"
#include "core/number_text.h"
#include "core/ui/modal_windows.h"
#include "core/ui/options_controls.h"
#include "core/ui/radio_group.h"
#include "core/unicode.h"
#include "core/user_profiles.h"

#include <filesystem>

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

namespace zora {

namespace {

// Commands that come with the desktop integration: shown, not yet doing anything.
void Disabled(QWidget* widget, const char* why) {
    // Qt still shows the tooltip of a disabled widget, so the reason can be read by hovering over
    // it.
    widget->setEnabled(false);
    widget->setToolTip(QString::fromUtf8(why));
}

// A system colour has no fixed RGB value here, so the preview shows plain grey in its place. For
// other colours the one-argument fromRgb ignores the alpha byte, so the result is opaque even if
// the converted value leaves that byte at zero.
QColor ColorOf(std::int32_t color) {
    return IsSystemColor(color) ? QColor(Qt::gray) : QColor::fromRgb(static_cast<QRgb>(RgbOfColor(color)));
}

// Each call replaces the label's whole style sheet, so it can be run again after any colour change
// without old rules piling up. Both colours are put in as "#rrggbb" names.
void Paint(QLabel* line, std::int32_t text, std::int32_t back) {
    line->setStyleSheet(QStringLiteral("color: %1; background: %2; padding: 2px;")
                            .arg(ColorOf(text).name(), ColorOf(back).name()));
}

} // namespace

// Neither state is read from Settings: autostart is asked of the desktop and the login password
// comes from the global. setChecked does not emit clicked, so showing the state here does not
// start the autostart handler. CheckBox11 is not created in BuildGeneralPages, so call this only
// when both boxes exist.
void TForm2::ShowProfileState() {
    CheckBox40->setChecked(Actions().AutostartEnabled());
    CheckBox11->setChecked(!LoginPassword.empty());
}

// Builds pages 0 to 6; the numbering goes on with 7 in BuildMailPages. AddPage points l at the
// layout of the new page, so whatever is added to l lands on the page opened last. Moving a block
// across an AddPage call therefore moves its controls to another page. The closing addStretch of a
// page pushes its controls to the top.
void TForm2::BuildGeneralPages() {
    QVBoxLayout* l = nullptr;

    // 0 General
    AddPage("GeneralPage", l);
    Heading(l, "TntLabel2", "Starting Zora-Mail");
    Check(*this, l, "TntCheckBox1", "Start Zora-Mail minimized", &Settings::StartMinimized);
    // Built by hand and not with Check, because no Settings member stands behind it:
    // ShowProfileState fills it and the click handler below changes the desktop.
    CheckBox40 = new QCheckBox(QStringLiteral("Run Zora-Mail with windows"));
    CheckBox40->setObjectName(QStringLiteral("CheckBox40"));
    l->addWidget(CheckBox40);
    // Only a click acts: showing the desktop's state writes nothing back.
    connect(CheckBox40, &QCheckBox::clicked, this, [this](bool on) {
        // By the time clicked arrives the box has already flipped. After a failure
        // ShowProfileState reads the real state again, so the box does not go on showing a change
        // that was not made.
        if (!Actions().SetAutostart(on)) {
            ShowErrorMessage(QStringLiteral("The autostart entry could not be changed."));
            ShowProfileState();
        }
    });
    Check(*this, l, "TntCheckBox17", "Check for a new version", &Settings::CheckForNewVersion);
    Heading(l, "TntLabel1", "Set shortcuts to Zora-Mail");
    auto* shortcuts = new QGridLayout;
    l->addLayout(shortcuts);
    int cellIndex = 0;
    // Makes the click handler for one action. The inner lambda holds its own copy of the action,
    // because it runs long after the loop below and its list of tuples are gone.
    const auto desktop = [this](DesktopAction action) {
        return [action] {
            if (!Actions().RunDesktopAction(action))
                ShowErrorMessage(QStringLiteral("The desktop did not take the change."));
        };
    };
    // Two buttons per row: cellIndex 0 to 4 gives the cells (0,0), (0,1), (1,0), (1,1) and (2,0).
    // The entries need the same tuple type, or the braced list cannot be looped over.
    for (const auto& [name, text, action] :
         {std::tuple{"Button2", "Use Zora-Mail as Default-Mailclient.", DesktopAction::MailtoHandler},
          std::tuple{"Button7", "Create a Shortcut on the Desktop", DesktopAction::DesktopShortcut},
          std::tuple{"Button8", "Create a Shurtcut in the Startmenu", DesktopAction::MenuShortcut},
          std::tuple{"Button15", "Register eml", DesktopAction::RegisterEml},
          std::tuple{"TntButton2", "Register vCard", DesktopAction::RegisterVcard}}) {
        // Button is given a box layout here, which knows no grid position, so each button gets a
        // small row of its own and that row is put into the cell.
        auto* holder = new QHBoxLayout;
        Button(holder, name, text, desktop(action));
        shortcuts->addLayout(holder, cellIndex / 2, cellIndex % 2);
        ++cellIndex;
    }
    // cellIndex is 5 after the loop, so this button fills the free cell (2,1). An action added to
    // the loop moves it on by one cell.
    auto* sendTo = new QHBoxLayout;
    Disabled(Button(sendTo, "TntButton3", "Register SendTo", {}), "Linux desktops have no Send To folder.");
    shortcuts->addLayout(sendTo, cellIndex / 2, cellIndex % 2);
    Heading(l, "TntLabel39", "Protect options");
    // Kept in a member because the enable rule below switches it by comparing the two password
    // fields.
    TntCheckBox14 =
        Check(*this, l, "TntCheckBox14", "Password protected options:", &Settings::OptionsPasswordEnabled);
    auto* grid = new QGridLayout;
    l->addLayout(grid);
    auto* passwordLabel = new QLabel(QStringLiteral("Password:"));
    passwordLabel->setObjectName(QStringLiteral("OptionsPasswordLabel"));
    TntEdit1 = new QLineEdit;
    TntEdit1->setObjectName(QStringLiteral("TntEdit1"));
    TntEdit1->setEchoMode(QLineEdit::Password);
    auto* confirmLabel = new QLabel(QStringLiteral("Confirmation:"));
    confirmLabel->setObjectName(QStringLiteral("TntLabel46"));
    TntEdit2 = new QLineEdit;
    TntEdit2->setObjectName(QStringLiteral("TntEdit2"));
    TntEdit2->setEchoMode(QLineEdit::Password);
    grid->addWidget(passwordLabel, 0, 0);
    grid->addWidget(TntEdit1, 0, 1);
    grid->addWidget(confirmLabel, 1, 0);
    grid->addWidget(TntEdit2, 1, 1);
    // The first function shows the stored password, the second copies just this one member between
    // two settings objects. The confirmation is not stored anywhere, so it is filled with the same
    // text; otherwise the two fields would differ right after loading and the rule below would
    // disable the check box.
    Bind({[this] {
              const QSignalBlocker a(TntEdit1), b(TntEdit2);
              TntEdit1->setText(QString::fromStdString(CurrentSettings()->OptionsPassword));
              TntEdit2->setText(TntEdit1->text());
          },
          [](Settings& s, const Settings& shown) { s.OptionsPassword = shown.OptionsPassword; }});
    // textEdited fires for typing and not for setText, so filling the field from the settings does
    // not write back. Each keystroke updates the password in the settings; the confirmation does
    // not take part in that.
    connect(TntEdit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        Change([&](Settings& s) { s.OptionsPassword = text.toStdString(); });
    });
    // Typing here changes no setting, so the rules have to be run explicitly. Without this the
    // check box would keep the state that belonged to the previous text.
    connect(TntEdit2, &QLineEdit::textEdited, this, [this] { RunEnableRules(); });
    // Protection can be switched only while both fields agree: "abc" against "ab" disables the
    // box, the third letter enables it again. Two empty fields are equal too and leave it enabled.
    // The rule does not touch the check mark itself.
    AddEnableRule([this] { TntCheckBox14->setEnabled(TntEdit1->text() == TntEdit2->text()); });
    l->addStretch();

    // 1 Interface
    AddPage("InterfacePage", l);
    Heading(l, "TntLabel8", "Customize mail interface");
    Radio(*this, l, "RadioGroup3", "Date-Format:", {"mm.dd.yyyy", "dd.mm.yyyy", "yyyy.mm.dd"},
          &Settings::DateFormatIndex, 3);
    Check(*this, l, "CheckBox35", "Display folders with unread emails bold", &Settings::BoldUnreadFolders,
          [] { Actions().RebuildFolderTree(); });
    Check(*this, l, "TntCheckBox3", "Show attachment box in the main window", &Settings::ShowAttachmentBox);
    Check(*this, l, "CheckBox2", "Show contact/contact+mail-address in main-window",
          &Settings::ShowContactNames, [] { Actions().RefreshContactList(); });
    Check(*this, l, "TntCheckBox13", "Show (New mails/All mails) next to folder name",
          &Settings::ShowFolderCounts, [] { Actions().RebuildFolderTree(); });
    Heading(l, "TntLabel7", "Font");
    QHBoxLayout* r = Row(l);
    TextLabel(r, "TntLabel43", "Font:");
    ComboBox16 = TextChoice(*this, r, "ComboBox16", &Settings::UiFontName, false);
    r->addStretch();
    r = Row(l);
    TextLabel(r, "TntLabel50", "Font-Size:");
    Spin(*this, r, "SpinEdit2", &Settings::UiFontSize, 6, 32);
    // Passes the current settings to ApplySettings on demand, so a new font or size can be applied
    // with one click after both have been chosen.
    Button(r, "Button6", "Set", [] { Actions().ApplySettings(*CurrentSettings()); });
    r->addStretch();
    r = Row(l);
    TextLabel(r, "Label17", "Font-Size:");
    Spin(*this, r, "SpinEdit3", &Settings::MessageListFontSize, 6, 32);
    r->addStretch();
    l->addStretch();

    // 2 Default settings
    AddPage("DefaultsPage", l);
    Heading(l, "TntLabel5", "Default users and accounts");
    r = Row(l);
    TextLabel(r, "Label21", "Default Mailaccount:");
    // Built by hand because its entries are the account names, which are fetched anew each time
    // the settings are shown.
    ComboBox5 = new QComboBox;
    ComboBox5->setObjectName(QStringLiteral("ComboBox5"));
    ComboBox5->setMinimumWidth(220);
    r->addWidget(ComboBox5);
    r->addStretch();
    // Refills the box and then selects the stored name. Clearing and adding entries changes the
    // current index, so the signals are blocked meanwhile to keep listeners from seeing these
    // steps as choices.
    Bind({[this] {
              const QSignalBlocker quiet(ComboBox5);
              ComboBox5->clear();
              for (const std::string& name : Actions().AccountNames())
                  ComboBox5->addItem(QString::fromStdString(name));
              // findText gives -1 when no account has the stored name. The box then shows no
              // selection, and the stored name stays as it was until the user picks another.
              ComboBox5->setCurrentIndex(
                  ComboBox5->findText(QString::fromStdString(CurrentSettings()->DefaultAccountName)));
          },
          [](Settings& s, const Settings& shown) { s.DefaultAccountName = shown.DefaultAccountName; }});
    // activated fires for a choice by the user, not for setCurrentIndex. The account is stored by
    // name and not by position, so a changed order of accounts does not change the default.
    connect(ComboBox5, &QComboBox::activated, this, [this](int index) {
        if (index < 0) return;
        const std::string name = ComboBox5->itemText(index).toStdString();
        Change([&](Settings& s) { s.DefaultAccountName = name; });
    });
    r = Row(l);
    TextLabel(r, "Label52", "Default User:");
    // This choice lives in the auto-login file and not in Settings, so it has neither Bind nor
    // Change. ShowDefaultUsers fills it, and the handler below relies on entry 0 being the one for
    // no default user.
    ComboBox7 = new QComboBox;
    ComboBox7->setObjectName(QStringLiteral("ComboBox7"));
    ComboBox7->setMinimumWidth(220);
    r->addWidget(ComboBox7);
    r->addStretch();
    connect(ComboBox7, &QComboBox::activated, this, [this](int index) {
        const std::string path = ProgramFolder + kAutoLoginFileName;
        try {
            if (index == 0) {
                // With an error_code, remove does not throw, and a file that does not exist is no
                // error. Choosing the first entry again is therefore harmless.
                std::error_code ec;
                std::filesystem::remove(path, ec);
            } else if (index > 0) {
                // The file holds the chosen name alone, converted from the box's UTF-8 text to the
                // ANSI code page.
                SafeSave(path, Utf8ToAnsi(ComboBox7->itemText(index).toStdString()));
            }
        } catch (const std::exception& e) {
            // Failures of converting or saving end here, because an exception must not leave a Qt
            // slot.
            ShowErrorMessage(QString::fromLocal8Bit(e.what()));
        }
    });
    Check(*this, l, "CheckBox39", "Minimize to tray", &Settings::MinimizeToTray);
    Check(*this, l, "TntCheckBox18", "Close into tray", &Settings::CloseToTray);
    Check(*this, l, "TntCheckBox24",
          "Do not use default web browser to open urls (use [%URL%] as parameter):",
          &Settings::UseCustomBrowser);
    grid = new QGridLayout;
    l->addLayout(grid);
    auto* pathRow = new QHBoxLayout;
    auto* paramRow = new QHBoxLayout;
    TextLabel(pathRow, "TntLabel51", "Filepath:");
    QLineEdit* edit3 = TextField(*this, pathRow, "Edit3", &Settings::CustomBrowserPath);
    TextLabel(paramRow, "TntLabel52", "Parameter:");
    QLineEdit* edit4 = TextField(*this, paramRow, "Edit4", &Settings::CustomBrowserParams);
    l->addLayout(pathRow);
    l->addLayout(paramRow);
    // Captures the two pointers by value, since the local variables are gone when the rule runs.
    // Switching the option off only disables the fields; the path and the parameter keep their
    // text.
    AddEnableRule([edit3, edit4] {
        edit3->setEnabled(CurrentSettings()->UseCustomBrowser);
        edit4->setEnabled(CurrentSettings()->UseCustomBrowser);
    });
    l->addStretch();

    // 3 Sounds/Notification
    AddPage("NotificationPage", l);
    Heading(l, "TntLabel9", "Notification when new mails arrive");
    Check(*this, l, "CheckBox6", "Show icon, if new Mails arrived.", &Settings::NotifyShowIcon);
    Check(*this, l, "CheckBox4", "Play sound, if new Mails arrived.", &Settings::NotifyPlaySound);
    r = Row(l);
    // Read-only because the setting is a bare file name inside ProgramFolder. The button is the
    // way to change it, as it also brings the file there.
    QLineEdit* sound = TextField(*this, r, "Edit35", &Settings::SoundFileName);
    sound->setReadOnly(true);
    auto* choose = new QToolButton;
    choose->setObjectName(QStringLiteral("SpeedButton1"));
    choose->setText(QStringLiteral("..."));
    r->addWidget(choose);
    connect(choose, &QToolButton::clicked, this, [this] {
        const auto chosen =
            Modal().ChooseOpenFile(this, QString(), QStringLiteral("Audio (*.mid *.wav *.mp3)"));
        if (!chosen) return;
        // Only the last part of the path is kept: for "/music/ding.wav" the setting becomes
        // "ding.wav" and the target is ProgramFolder followed by "ding.wav". No separator is
        // added, so ProgramFolder has to end with one.
        const QString name = QFileInfo(*chosen).fileName();
        const std::string target = ProgramFolder + name.toStdString();
        std::error_code ec;
        // A file of that name already in the folder is left as it is, which also covers choosing
        // the sound from ProgramFolder itself: it is not copied onto itself. If the check fails,
        // exists returns false and the copy is tried.
        if (!std::filesystem::exists(target, ec)) CopyFileBlockwise(chosen->toStdString(), target);
        Change([&](Settings& s) { s.SoundFileName = name.toStdString(); });
        // The handler does not write to the field itself; showing the settings again brings the
        // new name into it.
        ShowSettings();
    });
    grid = new QGridLayout;
    l->addLayout(grid);
    // Row 0 holds the headings, rows 1 and 2 the samples for sender and subject; column 1 is the
    // text colour, column 2 the background. The colour boxes come in layouts of their own and are
    // therefore added with addLayout instead.
    const auto cell = [grid](int row, int column, QWidget* w) { grid->addWidget(w, row, column); };
    auto* rowLayout = new QHBoxLayout;
    TextLabel(rowLayout, "TntLabel4", "Newsticker font-size:")->setWordWrap(false);
    Spin(*this, rowLayout, "SpinEdit1", &Settings::TickerFontSize, 6, 32);
    TextLabel(rowLayout, "TntLabel29", "Ticker speed:");
    NumberField(*this, rowLayout, "Edit1", &Settings::TickerSpeed);
    rowLayout->addStretch();
    // Added after the grid, so the font size and speed stand below the colours although the grid
    // is filled later in the code.
    l->addLayout(rowLayout);
    auto* from = new QLabel(QStringLiteral("From"));
    from->setObjectName(QStringLiteral("TickerPreviewFrom"));
    auto* subject = new QLabel(QStringLiteral("Subject"));
    subject->setObjectName(QStringLiteral("TickerPreviewSubject"));
    auto* textHead = new QLabel(QStringLiteral("Text"));
    textHead->setObjectName(QStringLiteral("TickerTextLabel"));
    auto* back = new QLabel(QStringLiteral("Background Color:"));
    back->setObjectName(QStringLiteral("TntLabel44"));
    cell(0, 1, textHead);
    cell(0, 2, back);
    cell(1, 0, from);
    cell(2, 0, subject);
    auto *c17 = new QHBoxLayout, *c24 = new QHBoxLayout, *c18 = new QHBoxLayout, *c23 = new QHBoxLayout;
    ColorBox(*this, c17, "ColorBox17", &Settings::TickerFontColor);
    ColorBox(*this, c24, "ColorBox24", &Settings::TickerBackColor);
    ColorBox(*this, c18, "ColorBox18", &Settings::TickerFontColor2);
    ColorBox(*this, c23, "ColorBox23", &Settings::TickerBackColor2);
    grid->addLayout(c17, 1, 1);
    grid->addLayout(c24, 1, 2);
    grid->addLayout(c18, 2, 1);
    grid->addLayout(c23, 2, 2);
    // The empty column 3 takes the spare width, so the colour boxes stay next to their labels.
    grid->setColumnStretch(3, 1);
    // This rule enables nothing. It uses the moment when the rules run to repaint the two samples
    // in the chosen colours. The settings are fetched once, so both samples come from the same
    // state.
    AddEnableRule([from, subject] {
        const auto s = CurrentSettings();
        Paint(from, s->TickerFontColor, s->TickerBackColor);
        Paint(subject, s->TickerFontColor2, s->TickerBackColor2);
    });
    r = Row(l);
    TextLabel(r, "TntLabel45", "Transparent:");
    Track(*this, r, "TrackBar2", &Settings::TickerTransparency, 0, 100);
    Check(*this, l, "TntCheckBox19", "Ticker always visible", &Settings::TickerAlwaysVisible);
    r = Row(l);
    TextLabel(r, "TntLabel48", "Height:");
    NumberField(*this, r, "TntEdit4", &Settings::TickerHeight);
    TextLabel(r, "TntLabel49", "Width:");
    NumberField(*this, r, "TntEdit5", &Settings::TickerWidth);
    r->addStretch();
    r = Row(l);
    // Added to the row and not to the page, so that the field for the seconds stands beside its
    // check box.
    Check(*this, r, "TntCheckBox22", "Close automatically after x seconds", &Settings::TickerAutoClose);
    NumberField(*this, r, "TntEdit6", &Settings::TickerCloseSeconds);
    r->addStretch();
    l->addStretch();

    // 4 Clean-up
    AddPage("CleanUpPage", l);
    Heading(l, "TntLabel3", "Keep your folders clean");
    Check(*this, l, "CheckBox25", "Delete trash with closing Zora-Mail", &Settings::DeleteTrashOnExit);
    Check(*this, l, "TntCheckBox7", "Delete spam with closing Zora-Mail", &Settings::DeleteSpamOnExit);
    Check(*this, l, "TntCheckBox8", "Delete out with closing Zora-Mail", &Settings::DeleteOutOnExit);
    l->addStretch();

    // 5 Security: the mail views never run scripts or plug-ins, whatever the two boxes hold.
    AddPage("SecurityPage", l);
    Heading(l, "TntLabel10", "Scripting options of html mails");
    QCheckBox* scripts = Check(*this, l, "CheckBox29", "Allow Scripts", &Settings::AllowScripts);
    QCheckBox* activeX = Check(*this, l, "CheckBox17", "Allow Active X", &Settings::AllowActiveX);
    // Both boxes stay tied to their settings, so a loaded value is still shown and kept, but it
    // cannot be clicked.
    Disabled(scripts, "Scripts in mails never run.");
    Disabled(activeX, "Plug-ins in mails never run.");
    auto* note =
        new QLabel(QStringLiteral("Scripts, plug-ins and Java never run in the preview or in a viewer, "
                                  "whoever sent the mail. Pictures and other content from the Internet "
                                  "load only for trusted senders, and never in offline mode."));
    note->setObjectName(QStringLiteral("SecurityNote"));
    // Without wrapping, the label would ask for the width of the whole text on one line and
    // stretch the page.
    note->setWordWrap(true);
    l->addWidget(note);
    l->addStretch();

    // 6 Language
    AddPage("LanguagePage", l);
    Heading(l, "TntLabel11", "Language of Zora-Mail");
    // Created directly and not with Radio, as no Settings member is bound here. It is still empty
    // at this point, and a click goes to RadioGroup1Click.
    RadioGroup1 = new RadioGroup(QStringLiteral("Language"), 2);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    l->addWidget(RadioGroup1);
    connect(RadioGroup1, &RadioGroup::Clicked, this, &TForm2::RadioGroup1Click);
    l->addStretch();
}

// Rebuilds the list from the users known now and selects the one in the auto-login file. The entry
// for no default user has to be added first, because the handler of the box deletes the file on
// index 0.
void TForm2::ShowDefaultUsers() {
    const QSignalBlocker quiet(ComboBox7);
    ComboBox7->clear();
    ComboBox7->addItem(QString::fromStdString(LanguageTexts[kNoDefaultUserEntry]));
    for (const std::string& name : Actions().UserNames())
        ComboBox7->addItem(QString::fromStdString(name));
    const AutoLoginFile file = ReadAutoLoginFile(ProgramFolder);
    // The match is for the whole name and case-sensitive. With the users "work" and "home", a file
    // naming "home" gives index 2. A missing file or a name that is no longer a user gives -1,
    // which the next line turns into entry 0.
    const int found = file.exists ? ComboBox7->findText(QString::fromStdString(file.name)) : -1;
    ComboBox7->setCurrentIndex(std::max(found, 0));
}

} // namespace zora
