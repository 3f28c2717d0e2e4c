// The options pages Spam protection, Trusted addresses and Black list.

#include "core/core_globals.h"
#include "core/file_helpers.h"
#include "core/ui/modal_windows.h"
#include "core/ui/options_controls.h"
#include "core/ui/options_lists.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

namespace zora {

namespace {

// A field for a new entry and its "Add" button.
QLineEdit* EntryField(QBoxLayout* layout, const char* label, const char* labelText, const char* name) {
    // The row holds the label and the field only. The callers put the button into the next row and
    // connect it, since they know the list and the box the entry goes to. The stretch of 1 gives
    // the field the width the label leaves.
    QHBoxLayout* r = Row(layout);
    TextLabel(r, label, labelText)->setWordWrap(false);
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    r->addWidget(edit, 1);
    return edit;
}

// The typed text is first turned into the list's own form and then checked by TypedEntry, whose
// empty result means there is nothing to add. WithEntry builds a new list from the snapshot, and
// SaveEditedList publishes, saves and shows it.
void AddTyped(ListSetting list, QLineEdit* field, QListWidget* box) {
    const std::string entry = TypedEntry(list, EntryOfText(list, field->text()));
    // Returns before the field is cleared, so a text that was not accepted stays there to be
    // corrected.
    if (entry.empty()) return;
    // Clearing is harmless at this point because entry is already a copy of the text. The address
    // fields keep what was typed.
    if (list == ListSetting::SpamWords) field->clear();
    SaveEditedList(list, WithEntry(list, *ListOf(list).Snapshot(), entry), box);
}

// Reads the whole file, merges it into a snapshot and saves once. If reading or merging throws,
// SaveEditedList has not been reached and the list stays as it was.
void Import(TForm2& form, ListSetting list, QListWidget* box) {
    const auto chosen = Modal().ChooseOpenFile(&form, QString(), QString());
    if (!chosen) return;
    try {
        const std::string bytes = ReadFileToString(chosen->toStdString());
        SaveEditedList(list, WithImported(list, *ListOf(list).Snapshot(), bytes), box);
    } catch (const std::exception& e) {
        // The click that leads here is a Qt slot, which an exception must not leave, so the
        // failure is shown instead.
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
}

// Collects the additions in a local copy and saves after the loop: 200 addresses mean one save and
// one refresh of the box, not 200. With no addresses the unchanged list is saved once.
void AddAddresses(QListWidget* box, const std::vector<std::string>& addresses) {
    StringList next = *TrustedAddresses.Snapshot();
    for (const std::string& address : addresses)
        next = WithEntry(ListSetting::TrustedAddresses, next,
                         TypedEntry(ListSetting::TrustedAddresses, address));
    SaveEditedList(ListSetting::TrustedAddresses, std::move(next), box);
}

} // namespace

void TForm2::BuildListPages() {
    QVBoxLayout* l = nullptr;

    // 17 Spam protection
    AddPage("SpamPage", l);
    Heading(l, "TntLabel25", "Spam filter");
    QCheckBox* smart =
        Check(*this, l, "CheckBox30", "Use Smartscan to detect more spam", &Settings::UseSmartScan);
    QLineEdit* word = EntryField(l, "Label23", "New word", "Edit12");
    QHBoxLayout* r = Row(l);
    // Created without an action; the click is connected further down, after the list box it fills
    // has been made.
    QPushButton* addWord = Button(r, "Button11", "Add", {});
    r->addStretch();
    ListBox5 = ListSettingBox(*this, l, "ListBox5", ListSetting::SpamWords);
    // The lambda takes the snapshot and the selection when the command runs, not when the page is
    // built. SelectedEntries returns the rows in the form the list holds, which WithoutEntries
    // needs to find them, as the shown text can differ.
    ListCommand(ListBox5, "Lschen1", "Delete", [this] {
        SaveEditedList(
            ListSetting::SpamWords,
            WithoutEntries(*SpamWords.Snapshot(), SelectedEntries(ListBox5, ListSetting::SpamWords)),
            ListBox5);
    });
    ListCommand(ListBox5, "Import1", "Import", [this] { Import(*this, ListSetting::SpamWords, ListBox5); });
    connect(addWord, &QPushButton::clicked, this,
            [this, word] { AddTyped(ListSetting::SpamWords, word, ListBox5); });
    r = Row(l);
    TextLabel(r, "Label71", "Spam-Level:")->setWordWrap(false);
    QSlider* level = Track(*this, r, "TrackBar1", &Settings::SpamLevel, 0, 100);
    Check(*this, l, "TntCheckBox15", "Use Bayes filter", &Settings::UseBayesFilter);
    r = Row(l);
    QPushButton* clearWords = Button(r, "TntButton1", "Clear words", {});
    clearWords->setEnabled(false);
    clearWords->setToolTip(QStringLiteral("The Bayes filter's word statistics come with the spam filter."));
    r->addStretch();
    TextLabel(l, "TntLabel42",
              "Please look into the help file for more informations how to use the Bayes filter");
    // Without Smartscan the word field, its button, the list and the level are disabled together;
    // a disabled list box takes no clicks or key presses either. Words and level keep their
    // values. The Bayes box is not part of this rule and stays usable.
    AddEnableRule([this, word, addWord, level] {
        const bool on = CurrentSettings()->UseSmartScan;
        // The casts give the braced list one element type; with four different widget classes the
        // compiler could not deduce it.
        for (QWidget* w : {static_cast<QWidget*>(word), static_cast<QWidget*>(addWord),
                           static_cast<QWidget*>(ListBox5), static_cast<QWidget*>(level)})
            w->setEnabled(on);
    });
    (void)smart;

    // 18 Trusted addresses
    AddPage("TrustedPage", l);
    Heading(l, "TntLabel27", "Trusted mail-addresses");
    TextLabel(
        l, "Label53",
        "Allow eMail-addresses to view images and scripts. eMails from this address will not be moved into "
        "the spam folder.");
    QLineEdit* trusted = EntryField(l, "Label18", "Mail-Address", "Edit13");
    r = Row(l);
    QPushButton* addTrusted = Button(r, "Button9", "Add", {});
    // ListBox8 is created only further down. The lambda captures this and reads the member at the
    // click, when it is set; capturing the pointer itself here would keep the value from before.
    // The same holds for the next button.
    Button(r, "Button13", "Add contacts", [this] { AddAddresses(ListBox8, Actions().ContactAddresses()); });
    Button(r, "Button14", "Add all addresses from the out-folders",
           [this] { AddAddresses(ListBox8, Actions().SentFolderRecipients()); });
    r->addStretch();
    Check(*this, l, "CheckBox42", "Add contacts and people you write an eMail to the trusted addresses.",
          &Settings::TrustContactsAndRecipients);
    ListBox8 = ListSettingBox(*this, l, "ListBox8", ListSetting::TrustedAddresses);
    // Works like the command of the spam words. This list gets no Import command, unlike the other
    // two on these pages.
    ListCommand(ListBox8, "Delete2", "Delete", [this] {
        SaveEditedList(ListSetting::TrustedAddresses,
                       WithoutEntries(*TrustedAddresses.Snapshot(),
                                      SelectedEntries(ListBox8, ListSetting::TrustedAddresses)),
                       ListBox8);
    });
    connect(addTrusted, &QPushButton::clicked, this,
            [this, trusted] { AddTyped(ListSetting::TrustedAddresses, trusted, ListBox8); });

    // 19 Black list
    AddPage("BlackListPage", l);
    Heading(l, "TntLabel26", "Black list");
    QLineEdit* black = EntryField(l, "BlackListAddressLabel", "Mail-Address", "Edit14");
    r = Row(l);
    QPushButton* addBlack = Button(r, "BitBtn17", "Add", {});
    r->addStretch();
    Check(*this, l, "CheckBox19", "Move all eMails, except from trusted addresses into the spam folder.",
          &Settings::SpamAllExceptTrusted);
    ListBox3 = ListSettingBox(*this, l, "ListBox3", ListSetting::BlackList);
    ListCommand(ListBox3, "Delete1", "Delete", [this] {
        SaveEditedList(
            ListSetting::BlackList,
            WithoutEntries(*BlackList.Snapshot(), SelectedEntries(ListBox3, ListSetting::BlackList)),
            ListBox3);
    });
    // Uses the same Import as the spam words; the list passed along decides how the bytes are read
    // and where the result is saved.
    ListCommand(ListBox3, "Import2", "Import", [this] { Import(*this, ListSetting::BlackList, ListBox3); });
    connect(addBlack, &QPushButton::clicked, this,
            [this, black] { AddTyped(ListSetting::BlackList, black, ListBox3); });
}

// Call this only after BuildListPages and BuildMailPages have both run: ListBox4 and ListBox6 come
// from the latter, the other three from the former. Each pair ties a box to its list, so a new
// list box needs an entry here to be filled when the lists are shown.
void TForm2::ShowListSettings() {
    for (const auto& [box, list] :
         {std::pair{ListBox5, ListSetting::SpamWords}, std::pair{ListBox3, ListSetting::BlackList},
          std::pair{ListBox8, ListSetting::TrustedAddresses}, std::pair{ListBox4, ListSetting::DoNotZip},
          std::pair{ListBox6, ListSetting::Warn}})
        ShowListIn(box, list);
    ShowTemplates();
}

} // namespace zora
