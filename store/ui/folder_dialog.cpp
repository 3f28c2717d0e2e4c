/*
 * Edits one folder's settings in a single reusable dialog, either blank for a new folder or filled
 * from the stored settings of an existing one. ShowNewFolder and ShowProperties both refill the
 * folder lists first, then set the fields and show the window. The Save button checks the input,
 * builds a TFolder from the widgets, stores it and rebuilds the folder tree; a refused input
 * leaves the dialog open with a message. Paths end in a backslash, the root is a lone backslash,
 * and a day count of -1 means that the rule is off.
 */
#include "store/ui/folder_dialog.h"

#include "core/language_texts.h"
#include "core/locks.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/ui/folder_list.h"

#include <optional>

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace zora {

// The constructor does not set this pointer, so whoever creates the dialog has to assign it.
TForm7* Form7 = nullptr;

namespace {

// An empty language entry falls back to the given text, so a caption is not left blank by an
// incomplete language table.
QString Text(std::size_t entry, const char* fallback) {
    const std::string text = LanguageTexts[entry];
    return QString::fromStdString(text.empty() ? fallback : text);
}

// The day count of an edit, or nothing when it is no whole number.
std::optional<int> DayCount(const QLineEdit& edit) {
    bool ok = false;
    // Blanks around the number are accepted, so " 7 " gives 7, while an empty field or "2.5"
    // clears ok and gives nothing.
    const int days = edit.text().trimmed().toInt(&ok);
    return ok ? std::optional<int>(days) : std::nullopt;
}

} // namespace

TForm7::TForm7(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form7"));
    setWindowTitle(QStringLiteral("New folder"));
    ComboBox1 = Named(new QComboBox(this), "ComboBox1");
    ComboBox1->setEditable(true);
    Edit1 = Named(new QLineEdit(this), "Edit1");
    CheckBox2 = Named(new QCheckBox(QStringLiteral("Delete mails after X days:"), this), "CheckBox2");
    Edit2 = Named(new QLineEdit(this), "Edit2");
    CheckBox3 = Named(new QCheckBox(QStringLiteral("Move eMails after X days in:"), this), "CheckBox3");
    Edit3 = Named(new QLineEdit(this), "Edit3");
    ComboBox2 = Named(new QComboBox(this), "ComboBox2");
    ComboBox2->setEditable(true);
    CheckBox1 =
        Named(new QCheckBox(QStringLiteral("Show no message when new mail arrives"), this), "CheckBox1");
    CheckBox4 =
        Named(new QCheckBox(QStringLiteral("Count all unread eMails / Count all eMails"), this), "CheckBox4");
    CheckBox5 = Named(new QCheckBox(QStringLiteral("Allow to open attachments"), this), "CheckBox5");
    CheckBox6 = Named(new QCheckBox(QStringLiteral("Allow to open urls"), this), "CheckBox6");
    CheckBox5->setChecked(true);
    CheckBox6->setChecked(true);
    BitBtn1 = Named(new QPushButton(QStringLiteral("Save"), this), "BitBtn1");
    BitBtn1->setDefault(true);
    BitBtn2 = Named(new QPushButton(QStringLiteral("Cancel"), this), "BitBtn2");

    auto* form = new QFormLayout;
    form->addRow(Named(new QLabel(QStringLiteral("Parent Folder:"), this), "Label1"), ComboBox1);
    form->addRow(Named(new QLabel(QStringLiteral("Foldername:"), this), "Label2"), Edit1);
    form->addRow(CheckBox2, Edit2);
    form->addRow(CheckBox3, Edit3);
    form->addRow(QString(), ComboBox2);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    auto* all = new QVBoxLayout(this);
    all->addLayout(form);
    for (QCheckBox* box : {CheckBox1, CheckBox4, CheckBox5, CheckBox6})
        all->addWidget(box);
    all->addLayout(buttons);

    // textEdited fires for the user's typing but not for setText, so the correction does not call
    // this again and ShowProperties can put the root's backslash into the field.
    connect(Edit1, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString kept = StrippedName(text);
        if (kept != text) Edit1->setText(kept);
    });
    // Clearing the box discards the typed day count and shows the value that stands for "off";
    // setting it leaves the field alone.
    connect(CheckBox2, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) Edit2->setText(QStringLiteral("-1"));
    });
    connect(CheckBox3, &QCheckBox::toggled, this, [this](bool on) {
        if (!on) Edit3->setText(QStringLiteral("-1"));
    });
    connect(BitBtn1, &QPushButton::clicked, this, &TForm7::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::close);
}

// The backslash separates folder levels in a path, so one inside a name would create a further
// level: "a\b(1)" becomes "ab1".
QString TForm7::StrippedName(QString name) {
    name.remove(QLatin1Char('\\'));
    name.remove(QLatin1Char('('));
    name.remove(QLatin1Char(')'));
    return name;
}

// Has to run before the callers set the combo boxes' texts, because clear() also empties their
// edit fields.
void TForm7::FillFolderBoxes() {
    const QString days = Text(636, "-1");
    Edit2->setText(days);
    Edit3->setText(days);
    const QStringList folders = FillFolderList();
    for (QComboBox* box : {ComboBox1, ComboBox2}) {
        box->clear();
        box->addItems(folders);
    }
}

void TForm7::ShowNewFolder(const std::string& parent) {
    setWindowTitle(Text(288, "New folder"));
    Edit1->clear();
    FillFolderBoxes();
    if (!parent.empty()) ComboBox1->setEditText(QString::fromStdString(parent));
    // Closing only hides the dialog, so the state left by an earlier folder is reset here,
    // including the fields that ShowProperties disables.
    for (QCheckBox* box : {CheckBox1, CheckBox2, CheckBox3, CheckBox4})
        box->setChecked(false);
    CheckBox5->setChecked(true);
    CheckBox6->setChecked(true);
    ComboBox1->setEnabled(true);
    Edit1->setEnabled(true);
    show();
}

void TForm7::ShowProperties(const std::string& path) {
    FillFolderBoxes();
    setWindowTitle(QStringLiteral("Properties: ") + QString::fromStdString(path));
    if (path == "\\") {
        ComboBox1->setEditText(QString());
        Edit1->setText(QStringLiteral("\\"));
    } else {
        // Splits the path into parent and name, which needs the trailing backslash: "Inbox\Work\"
        // loses it, the last remaining backslash is at 5, and the parent is "Inbox\" with the name
        // "Work". "Work\" has no other backslash, so its parent is shown as the root.
        const std::string inner = path.substr(0, path.size() - 1);
        const std::size_t cut = inner.rfind('\\');
        const std::string parent = cut == std::string::npos ? std::string() : inner.substr(0, cut + 1);
        Edit1->setText(QString::fromStdString(cut == std::string::npos ? inner : inner.substr(cut + 1)));
        ComboBox1->setEditText(QString::fromStdString(parent.empty() ? "\\" : parent));
    }
    const TFolder folder = FolderSettingsOf(path);
    // The boxes are set before the day fields, since unchecking one writes -1 into its field
    // through the toggled handler.
    CheckBox2->setChecked(folder.DeleteAfterDays != -1);
    Edit2->setText(QString::number(folder.DeleteAfterDays));
    CheckBox3->setChecked(folder.MoveAfterDays != -1);
    Edit3->setText(QString::number(folder.MoveAfterDays));
    ComboBox2->setEditText(QString::fromStdString(folder.MoveTarget));
    CheckBox1->setChecked(folder.NoNewMailMessage);
    CheckBox4->setChecked(folder.CountAllMails);
    CheckBox5->setChecked(folder.AllowAttachments);
    CheckBox6->setChecked(folder.AllowUrls);
    // Saving builds the path from these two fields, so they are locked to keep the settings
    // attached to the folder they were read from.
    ComboBox1->setEnabled(false);
    Edit1->setEnabled(false);
    show();
}

void TForm7::BitBtn1Click() {
    const auto tell = [this](const QString& text) {
        Modal().Message(this, QString::fromStdString(InfoCaption), text, MessageKind::Information);
    };
    const std::string target = ComboBox2->currentText().toStdString();
    // The target must be a known folder only when moving is switched on; otherwise its text is
    // stored unchecked.
    if (CheckBox3->isChecked() && FindFolderSettings(target) < 0) {
        tell(Text(86, "Please choose a folder to move the mails to."));
        return;
    }
    // An unchecked rule yields -1 without reading its field, so only a checked rule can fail on
    // text that is no number.
    const std::optional<int> deleteDays = CheckBox2->isChecked() ? DayCount(*Edit2) : std::optional<int>(-1);
    const std::optional<int> moveDays = CheckBox3->isChecked() ? DayCount(*Edit3) : std::optional<int>(-1);
    if (!deleteDays || !moveDays) {
        tell(QStringLiteral("The number of days is not a whole number."));
        return;
    }
    std::string parent = ComboBox1->currentText().toStdString();
    // A parent without stored settings, such as a mistyped one, is replaced by the root.
    if (FindFolderSettings(parent) < 0) parent = "\\";
    const std::string name = Edit1->text().toStdString();
    TFolder folder;
    // The root keeps its own path; every other folder is its parent's plus its name.
    folder.Path = name == "\\" ? name : parent == "\\" ? name + "\\" : parent + name + "\\";
    folder.DeleteAfterDays = *deleteDays;
    folder.MoveAfterDays = *moveDays;
    folder.MoveTarget = target;
    folder.NoNewMailMessage = CheckBox1->isChecked();
    folder.CountAllMails = CheckBox4->isChecked();
    folder.AllowAttachments = CheckBox5->isChecked();
    folder.AllowUrls = CheckBox6->isChecked();
    if (!SaveFolderSettings(folder)) {
        tell(QStringLiteral("This folder name cannot be used."));
        return;
    }
    // Reached only once the settings are accepted, so a refused name leaves both the tree and the
    // user's input as they were.
    RebuildFolderTree();
    close();
}

} // namespace zora
