#include "core/ui/options_dialog.h"

#include "core/core_globals.h"
#include "core/file_listing.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/settings_saving.h"

#include <algorithm>
#include <utility>
#include <vector>

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TForm2* Form2 = nullptr;

TForm2::TForm2(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(QStringLiteral("Options"));
    resize(866, 547);

    TreeView1 = new QTreeWidget(this);
    TreeView1->setObjectName(QStringLiteral("TreeView1"));
    TreeView1->setHeaderHidden(true);
    TreeView1->setIndentation(16);
    auto* general = new QTreeWidgetItem(TreeView1, {QStringLiteral("General")});
    auto* languageItem = new QTreeWidgetItem(general, {QStringLiteral("Language")});
    auto* securityItem = new QTreeWidgetItem(TreeView1, {QStringLiteral("Security")});
    auto* attachmentsItem = new QTreeWidgetItem(securityItem, {QStringLiteral("Attachments")});
    auto* trustedItem = new QTreeWidgetItem(securityItem, {QStringLiteral("Trusted addresses")});
    TreeView1->expandAll();

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    LanguagePage = new QWidget(PageControl1);
    LanguagePage->setObjectName(QStringLiteral("LanguagePage"));
    RadioGroup1 = new RadioGroup(QStringLiteral("Language"), 2, LanguagePage);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto* pageLayout = new QVBoxLayout(LanguagePage);
    pageLayout->addWidget(RadioGroup1);
    pageLayout->addStretch();
    PageControl1->addWidget(LanguagePage);

    const auto listPage = [this](const char* name, const QString& note, QListWidget** list) {
        auto* page = new QWidget(PageControl1);
        page->setObjectName(QString::fromLatin1(name));
        auto* layout = new QVBoxLayout(page);
        auto* label = new QLabel(note, page);
        label->setWordWrap(true);
        layout->addWidget(label);
        if (list != nullptr) {
            *list = new QListWidget(page);
            (*list)->setSelectionMode(QAbstractItemView::ExtendedSelection);
            (*list)->setSortingEnabled(true);
            layout->addWidget(*list, 1);
        } else {
            layout->addStretch();
        }
        PageControl1->addWidget(page);
        return page;
    };
    SecurityPage =
        listPage("SecurityPage",
                 QStringLiteral("Scripts, plug-ins and Java never run in the preview or in a viewer, "
                                "whoever sent the mail. Pictures and other content from the Internet "
                                "load only for trusted senders, and never in offline mode."),
                 nullptr);
    AttachmentsPage =
        listPage("AttachmentsPage",
                 QStringLiteral("Opening an attachment with one of these extensions asks first:"), &ListBox6);
    ListBox6->setObjectName(QStringLiteral("ListBox6"));
    TrustedPage =
        listPage("TrustedPage",
                 QStringLiteral("Mail from these addresses shows its pictures from the Internet (online "
                                "only). The sender of a mail can be forged: trust is a choice of "
                                "display, not a safety check."),
                 &ListBox8);
    ListBox8->setObjectName(QStringLiteral("ListBox8"));

    BitBtn22 = new QPushButton(QStringLiteral("Save and Close"), this);
    BitBtn22->setObjectName(QStringLiteral("BitBtn22"));

    auto* pages = new QHBoxLayout;
    pages->addWidget(TreeView1, 1);
    pages->addWidget(PageControl1, 3);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(BitBtn22);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(pages, 1);
    layout->addLayout(bottom);

    connect(RadioGroup1, &RadioGroup::Clicked, this, &TForm2::RadioGroup1Click);
    connect(BitBtn22, &QPushButton::clicked, this, &TForm2::BitBtn22Click);
    const std::vector<std::pair<QTreeWidgetItem*, QWidget*>> pageOfItem = {{general, LanguagePage},
                                                                           {languageItem, LanguagePage},
                                                                           {securityItem, SecurityPage},
                                                                           {attachmentsItem, AttachmentsPage},
                                                                           {trustedItem, TrustedPage}};
    connect(TreeView1, &QTreeWidget::itemClicked, this, [this, pageOfItem](QTreeWidgetItem* item) {
        for (const auto& [entry, page] : pageOfItem)
            if (entry == item) PageControl1->setCurrentWidget(page);
    });
}

void TForm2::FillLanguageList() {
    std::vector<std::string> names = ListFileTitles(ResourceFolder("Languages") + "Languages").Lines();
    std::sort(names.begin(), names.end());
    QStringList items;
    for (const std::string& name : names)
        if (!name.empty()) items << QString::fromStdString(name); // ".keep" names no language
    const QSignalBlocker quiet(RadioGroup1);
    RadioGroup1->SetItems(items);
}

void TForm2::SelectLanguage(const std::string& name) {
    const QStringList items = RadioGroup1->Items();
    int index = static_cast<int>(items.indexOf(QString::fromStdString(name)));
    if (index < 0) index = static_cast<int>(items.indexOf(QStringLiteral("English")));
    RadioGroup1->SetItemIndex(index);
}

void TForm2::RadioGroup1Click(int index) {
    if (index < 0) return;
    const std::string name = RadioGroup1->Items()[index].toStdString();
    ChangeSettings([&](Settings& s) { s.LanguageName = name; });
    try {
        LoadLanguage(ResourceFolder("Languages"), name);
    } catch (const std::exception& e) {
        ShowErrorMessage(QString::fromLocal8Bit(e.what()));
    }
    QuestionCaption = LanguageTexts[kQuestionCaptionEntry];
}

void TForm2::ShowListSettings() {
    const auto show = [](QListWidget& box, const StringList& list) {
        box.clear();
        for (const std::string& line : list)
            box.addItem(QString::fromLatin1(line));
    };
    show(*ListBox6, WarnExtensions);
    show(*ListBox8, *TrustedAddresses.Snapshot());
}

void TForm2::ShowFirstStart() {
    PageControl1->setCurrentWidget(LanguagePage);
    TreeView1->hide();
    Modal().Exec(*this);
    TreeView1->show();
}

void TForm2::BitBtn22Click() {
    if (!SaveSettingsOrShowError()) return;
    accept();
}

} // namespace zora
