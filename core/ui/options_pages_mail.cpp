// The options pages Checking mails, Viewing mails, Colors, Compose,
// Reply/Forward, Zip attachments and Attachments.

#include "core/color_presets.h"
#include "core/list_settings.h"
#include "core/ui/modal_windows.h"
#include "core/ui/options_controls.h"
#include "core/ui/options_lists.h"
#include "core/ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace zora {

// Builds pages 7 to 13 in order, with page 9 left to BuildColorPage. As in BuildGeneralPages, l is
// moved to the new page by each AddPage call, so the place of a line decides its page.
void TForm2::BuildMailPages() {
    QVBoxLayout* l = nullptr;

    // 7 Checking mails
    AddPage("CheckingPage", l);
    Heading(l, "TntLabel12", "Receiving mails");
    QHBoxLayout* r = Row(l);
    TextLabel(r, "Label12", "Check Mail every X minute:");
    NumberField(*this, r, "Edit10", &Settings::AutoCheckInterval, true);
    r->addStretch();
    Check(*this, l, "CheckBox28", "Checkmail with the start of Zora-Mail", &Settings::CheckMailAtStart);
    Check(*this, l, "CheckBox36",
          "Save eMail-Database only once for each account after checking (faster email download)",
          &Settings::SaveStoreOncePerAccount);
    Check(*this, l, "TntCheckBox6",
          "Remove mails from the database after they have been deleted on the imap server",
          &Settings::RemoveMailsDeletedOnImap);
    Heading(l, "TntLabel13", "Dial up/Close internet connection");
    Check(*this, l, "CheckBox20", "Connect automatically to Internet, when checking mails",
          &Settings::AutoDial);
    r = Row(l);
    // No dial-up entries exist on this system; the field keeps a name typed or loaded.
    QComboBox* dial = TextChoice(*this, r, "ComboBox6", &Settings::DialConnectionName, true);
    // Keeps room for a longer name, since an empty box would otherwise shrink to a small width.
    dial->setMinimumWidth(220);
    r->addStretch();
    l->addStretch();

    // 8 Viewing mails
    AddPage("ViewingPage", l);
    Heading(l, "TntLabel14", "Displaying mails");
    Check(*this, l, "CheckBox38", "Word wrap in Viewer", &Settings::ViewerWordWrap);
    Check(*this, l, "CheckBox14", "Show new Mails on Top/Botton", &Settings::NewMailsOnTop);
    r = Row(l);
    TextLabel(r, "Label69", "Mark eMails as unread after X seconds:");
    NumberField(*this, r, "Edit36", &Settings::MarkUnreadDelay);
    r->addStretch();
    Check(*this, l, "CheckBox3", "Show never html eMails.", &Settings::NeverShowHtml);
    Check(*this, l, "CheckBox8", "Show all eMails as html", &Settings::ShowAllAsHtml);
    Check(*this, l, "TntCheckBox20", "Show all mails as plain except they are from a trusted address",
          &Settings::PlainUnlessTrusted);
    Check(*this, l, "CheckBox1", "Autoview message", &Settings::AutoView);
    Check(*this, l, "TntCheckBox11", "Load first message automatically", &Settings::LoadFirstMessage);
    Check(*this, l, "TntCheckBox25", "Mark as read only when opened in viewer",
          &Settings::MarkReadOnlyInViewer);
    Heading(l, "TntLabel15", "Confirmations");
    Check(*this, l, "TntCheckBox5", "Ask before deleting mails", &Settings::AskBeforeDeleting);
    Radio(*this, l, "TntRadioGroup2", "Receipt ",
          {"Prompt to send a confirmation", "Always send a confirmation", "Never send a  confirmation"},
          &Settings::ReceiptMode);
    l->addStretch();

    // Has to stay between Viewing and Compose, so that Colors is added as page 9. It works with a
    // layout pointer of its own, and l still belongs to the Viewing page until the next AddPage.
    BuildColorPage();

    // 10 Compose
    AddPage("ComposePage", l);
    Heading(l, "TntLabel17", "Customize each message");
    Check(*this, l, "CheckBox22", "Add Zora-Mails signature to sended mails.", &Settings::AddSignature);
    // This box and the one for the vCard share ChooseTemplateFile; the argument tells it which of
    // the two called: true for the background image, false for the vCard.
    Check(*this, l, "TntCheckBox9", "Use background image", &Settings::UseBackgroundImage,
          [this] { ChooseTemplateFile(true); });
    Check(*this, l, "TntCheckBox10", "Attach vCard", &Settings::AttachVCard,
          [this] { ChooseTemplateFile(false); });
    Check(*this, l, "TntCheckBox16", "Use left to right  in the editor", &Settings::EditorLeftToRight);
    r = Row(l);
    // Goes into the row rather than the page, so that the column number can follow on the same
    // line.
    Check(*this, r, "TntCheckBox23", "Automatic linebreak after x chars (plain only)",
          &Settings::AutoLineBreak);
    NumberField(*this, r, "Edit2", &Settings::LineBreakColumn);
    r->addStretch();
    Heading(l, "TntLabel16", "Confirmations");
    Check(*this, l, "CheckBox16", "Ask always for a reciept.", &Settings::AlwaysAskReceipt);
    Check(*this, l, "TntCheckBox2", "Ask before closing an unsaved message.",
          &Settings::AskBeforeClosingUnsaved);
    Check(*this, l, "TntCheckBox12", "Ask before sending mails without subject",
          &Settings::AskBeforeSendingWithoutSubject);
    Heading(l, "TntLabel19", "Address field in the editor");
    r = Row(l);
    Check(*this, r, "CheckBox21", "Autofill eMail-Addresses", &Settings::AutofillAddresses);
    // Acts at once on the address list itself and changes no setting, unlike the check box beside
    // it.
    Button(r, "Button1", "Reset Addresslist", [] { Actions().ResetAddressList(); });
    r->addStretch();
    l->addStretch();

    // 11 Reply/Forward
    AddPage("ReplyPage", l);
    Heading(l, "TntLabel18", "Text format");
    Radio(*this, l, "TntRadioGroup1", "Format for reply and forward",
          {"Always html", "Always plain", "Depend on the reply mail"}, &Settings::ReplyFormat, 3);
    Radio(*this, l, "TntRadioGroup3", "Format for new messages", {"Always html", "Always plain"},
          &Settings::NewMessageFormat, 2);
    Check(*this, l, "TntCheckBox21", "CC/BCC always visible", &Settings::CcBccAlwaysVisible);
    r = Row(l);
    auto* sizeLabel = TextLabel(r, "ComposeTextSizeLabel", "Text size:");
    sizeLabel->setWordWrap(false);
    QComboBox* size = TextChoice(*this, r, "ComboBox1", &Settings::ComposeTextSize, false);
    {
        // Adding entries to an empty combo box makes the first one current and emits change
        // signals. Without the blocker a listener could take "1" for a chosen text size. The
        // braces end the blocking right after the filling, so later choices are heard.
        const QSignalBlocker quiet(size);
        size->addItems({"1", "2", "3", "4", "5", "6", "7"});
    }
    auto* fontLabel = TextLabel(r, "TntLabel30", "Font:");
    fontLabel->setWordWrap(false);
    // Kept in a member because its entries, the font names, are not added here; the text sizes
    // beside it are a fixed list and are filled on the spot.
    ComboBox3 = TextChoice(*this, r, "ComboBox3", &Settings::EditorDefaultFontName, false);
    r->addStretch();
    l->addStretch();

    // 12 Zip attachments
    AddPage("ZipPage", l);
    Heading(l, "TntLabel20", "Zipping outgoing files");
    Check(*this, l, "CheckBox31", "Zip attachments automatically", &Settings::AutoZipAttachments);
    TextLabel(l, "Label19", "Do not zip:");
    // Kept in a member for ShowListSettings, which fills it. The last two arguments are the object
    // names of its two menu commands.
    ListBox4 = ExtensionListBox(*this, l, "ListBox4", ListSetting::DoNotZip, "Add1", "Delete3");

    // 13 Attachments
    AddPage("AttachmentsPage", l);
    Heading(l, "TntLabel22", "Incoming files");
    TextLabel(l, "Label70", "Define own Software to open attachments:");
    r = Row(l);
    // Unlike the sound file on the notification page, this field can be typed into, and the full
    // path is stored. The program is used where it is; nothing is copied.
    QLineEdit* opener = TextField(*this, r, "Edit37", &Settings::AttachmentOpener);
    auto* chooseOpener = new QToolButton;
    chooseOpener->setObjectName(QStringLiteral("SpeedButton2"));
    chooseOpener->setText(QStringLiteral("..."));
    r->addWidget(chooseOpener);
    connect(chooseOpener, &QToolButton::clicked, this, [this, opener] {
        const auto chosen = Modal().ChooseOpenFile(this, QString(), QString());
        // A cancelled dialog returns no value, and both the field and the setting stay as they
        // were.
        if (!chosen) return;
        // setText does not count as typing and emits no textEdited, so the setting is changed
        // explicitly in the next line. Both steps are needed to keep the field and the setting the
        // same.
        opener->setText(*chosen);
        Change([&](Settings& s) { s.AttachmentOpener = chosen->toStdString(); });
    });
    Check(*this, l, "CheckBox43", "Save attachments in a folder", &Settings::SaveAttachmentsInFolder);
    QCheckBox* unzip =
        Check(*this, l, "CheckBox32", "Unzip attachments automatically", &Settings::AutoUnzipAttachments);
    // Unzipping can be chosen only while attachments are saved in a folder. The rule disables the
    // box but leaves its check mark, so the earlier choice is back when the folder option is
    // switched on again.
    AddEnableRule([unzip] { unzip->setEnabled(CurrentSettings()->SaveAttachmentsInFolder); });
    TextLabel(l, "Label64", "Warn when opening:");
    ListBox6 = ExtensionListBox(*this, l, "ListBox6", ListSetting::Warn, "Add2", "Delete4");
}

// Builds one grid row per list category, with the label in column 0 and the colours and style
// toggles in column 1. The table supplies only names and texts; which settings a row edits comes
// from ListLook. The box for the designs below the grid changes the colours through
// ApplyColorPreset.
void TForm2::BuildColorPage() {
    QVBoxLayout* l = nullptr;
    AddPage("ColorsPage", l);
    // One grid row: the object name and text of the label, the object names of the two colour
    // boxes and of the four toggles. No setting appears here, so a row in the wrong place would
    // edit the colours of another category under its own label.
    struct Category {
        const char* label;
        const char* text;
        const char* font;
        const char* back;
        const char* toggles[4];
    };
    // Boxes and toggles by category; the toggles' names follow their Setup.ini lines.
    static const Category categories[kListCategoryCount] = {
        {"TntLabel31",
         "New message:",
         "ColorBox1",
         "ColorBox2",
         {"SpeedButton3", "SpeedButton4", "SpeedButton25", "SpeedButton36"}},
        {"TntLabel32",
         "Read message:",
         "ColorBox3",
         "ColorBox4",
         {"SpeedButton5", "SpeedButton6", "SpeedButton26", "SpeedButton37"}},
        {"TntLabel33",
         "Answered message:",
         "ColorBox5",
         "ColorBox6",
         {"SpeedButton7", "SpeedButton8", "SpeedButton27", "SpeedButton38"}},
        {"TntLabel34",
         "Older than 5 days:",
         "ColorBox7",
         "ColorBox8",
         {"SpeedButton9", "SpeedButton10", "SpeedButton28", "SpeedButton39"}},
        {"TntLabel35",
         "Older than 15 days:",
         "ColorBox9",
         "ColorBox10",
         {"SpeedButton11", "SpeedButton12", "SpeedButton29", "SpeedButton40"}},
        {"TntLabel36",
         "Older than 30 days:",
         "ColorBox11",
         "ColorBox12",
         {"SpeedButton13", "SpeedButton14", "SpeedButton30", "SpeedButton41"}},
        {"TntLabel37",
         "Highest priority:",
         "ColorBox13",
         "ColorBox14",
         {"SpeedButton15", "SpeedButton16", "SpeedButton31", "SpeedButton42"}},
        {"TntLabel38",
         "High priority:",
         "ColorBox15",
         "ColorBox16",
         {"SpeedButton17", "SpeedButton18", "SpeedButton32", "SpeedButton43"}},
        {"TntLabel40",
         "Low priority:",
         "ColorBox19",
         "ColorBox20",
         {"SpeedButton21", "SpeedButton22", "SpeedButton34", "SpeedButton45"}},
        {"TntLabel41",
         "Lowest priority:",
         "ColorBox21",
         "ColorBox22",
         {"SpeedButton23", "SpeedButton24", "SpeedButton35", "SpeedButton46"}},
    };
    // Shares its index with the toggles of a row and with look.style: the toggle at position t has
    // the caption toggleTexts[t] and edits look.style[t]. Changing the order in one of the three
    // means changing it in the others.
    static const char* const toggleTexts[4] = {"B", "U", "S", "4"};
    auto* grid = new QGridLayout;
    l->addLayout(grid);
    for (int c = 0; c < kListCategoryCount; ++c) {
        // Too many rows in the table would not compile, but too few would: the rest is filled with
        // null pointers and gives rows without text or names. A new category therefore needs its
        // row here as well.
        const Category& cat = categories[c];
        // The loop index is used as the ListCategory value, so the table has to follow the order
        // of that enum. Index 8, for example, is "Low priority:" with ColorBox19 and ColorBox20;
        // the names skip 17 and 18, which belong to the ticker colours on the notification page.
        const ListCategoryLook& look = ListLook(static_cast<ListCategory>(c));
        auto* label = new QLabel(QString::fromUtf8(cat.text));
        label->setObjectName(QString::fromLatin1(cat.label));
        grid->addWidget(label, c, 0);
        auto* cells = new QHBoxLayout;
        QComboBox* font = ColorBox(*this, cells, cat.font, look.font);
        QComboBox* back = ColorBox(*this, cells, cat.back, look.back);
        // Qt calls slots in the order they were connected, so this repaint comes after those
        // ColorBox has connected to the same signal. activated fires only for a choice by the
        // user, so showing the settings does not repaint the message list through here.
        for (QComboBox* box : {font, back})
            connect(box, &QComboBox::activated, this, [] { Actions().RepaintMessageList(); });
        for (int t = 0; t < 4; ++t)
            StyleToggle(*this, cells, cat.toggles[t], look.style[t])
                ->setText(QString::fromLatin1(toggleTexts[t]));
        cells->addStretch();
        // The boxes and toggles share one cell as a row of their own, so their widths do not have
        // to line up as grid columns. The stretch before keeps them to the left.
        grid->addLayout(cells, c, 1);
    }
    // Works as a command and not as a setting: it has no Bind, so it does not show which design
    // the present colours came from.
    ComboBox2 = new QComboBox;
    ComboBox2->setObjectName(QStringLiteral("ComboBox2"));
    ComboBox2->addItems({"Design 1", "Design 2", "Desgin 3", "Desgin 4", "Desgin 5"});
    ComboBox2->setPlaceholderText(QStringLiteral("Design"));
    // Adding the entries has made the first one current. Taking the selection away lets the
    // placeholder "Design" appear, so the page does not claim that the first design is in use.
    ComboBox2->setCurrentIndex(-1);
    QHBoxLayout* r = Row(l);
    r->addWidget(ComboBox2);
    r->addStretch();
    // The argument is the position in the box, so the second entry passes 1 to ApplyColorPreset;
    // the order of the entries has to match the presets. The whole design is applied within one
    // Change.
    connect(ComboBox2, &QComboBox::activated, this, [this](int preset) {
        Change([&](Settings& s) { ApplyColorPreset(s, preset); });
        // The preset went past the colour boxes and toggles, so they are filled again from the
        // settings. The message list is repainted afterwards, when the new colours are in place.
        ShowSettings();
        Actions().RepaintMessageList();
    });
    l->addStretch();
}

} // namespace zora
