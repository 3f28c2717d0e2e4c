#include "core/ui/options_dialog.h"

#include "core/core_globals.h"
#include "core/file_listing.h"
#include "core/language_texts.h"
#include "core/settings_store.h"
#include "core/ui/modal_windows.h"
#include "core/ui/radio_group.h"
#include "core/ui/settings_saving.h"

#include <algorithm>

#include <QHBoxLayout>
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
    new QTreeWidgetItem(general, {QStringLiteral("Language")});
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
    connect(TreeView1, &QTreeWidget::itemClicked, this,
            [this] { PageControl1->setCurrentWidget(LanguagePage); });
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
