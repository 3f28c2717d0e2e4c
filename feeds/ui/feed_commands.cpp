// The news window's tree menu and its settings controls.
#include "core/errors.h"
#include "core/language_texts.h"
#include "core/ui/input_box.h"
#include "feeds/feed_list.h"
#include "feeds/feed_settings.h"
#include "feeds/feeds_globals.h"
#include "feeds/ui/nf_form.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QTimer>
#include <QTreeWidget>

namespace zora {

namespace {

constexpr std::size_t kFolderEntry = 223;

} // namespace

void TNFForm::PopupMenu1Popup() {
    const bool folder = TreeView1->currentItem() != nullptr && SelectedIsFolder();
    Add1->setEnabled(folder);
    NewFolder1->setEnabled(folder);
    // The size in use is ticked.
    for (std::size_t i = 0; i < SizeItems.size(); ++i) {
        SizeItems[i]->setCheckable(true);
        SizeItems[i]->setChecked(static_cast<int>(i) + 1 == FeedFontSize);
    }
}

void TNFForm::Add1Click() {
    if (TreeView1->currentItem() == nullptr || !SelectedIsFolder()) return;
    QString answer;
    if (!InputQueryBox(QStringLiteral("URL"), QStringLiteral("URL:"), QString(), answer)) return;
    const std::string url = answer.trimmed().toStdString();
    try {
        // A URL already in the list is ignored without a message.
        if (!url.empty() && IsFeedUrlNew(url)) StoreFeed(NewFeedPath(SelectedPath(), url), url);
    } catch (const FileError& e) {
        ShowStatus(QStringLiteral("The feed list cannot be saved: ") + QString::fromLocal8Bit(e.what()));
    }
    LoadFeedTree();
}

void TNFForm::NewFolder1Click() {
    if (TreeView1->currentItem() == nullptr || !SelectedIsFolder()) return;
    const QString caption = QString::fromStdString(LanguageTexts[kFolderEntry]);
    QString answer;
    if (!InputQueryBox(caption, caption + QStringLiteral(":"), QString(), answer)) return;
    const std::string name = answer.toStdString();
    const std::string entry = NewFolderEntry(SelectedPath(), name);
    try {
        // An entry that exists already would be taken for a rename and nest
        // a copy of the folder in itself: it is left as it is.
        if (!name.empty() && IsFeedUrlNew(entry)) StoreFeed(entry, entry);
    } catch (const FileError& e) {
        ShowStatus(QStringLiteral("The feed list cannot be saved: ") + QString::fromLocal8Bit(e.what()));
    }
    LoadFeedTree();
}

void TNFForm::Delete1Click() {
    if (TreeView1->currentItem() == nullptr) return;
    std::string path = SelectedPath();
    if (SelectedIsFolder()) path += "\\";
    try {
        DeleteFeed(path);
    } catch (const FileError& e) {
        ShowStatus(QStringLiteral("The feed list cannot be saved: ") + QString::fromLocal8Bit(e.what()));
    }
    LoadFeedTree();
}

void TNFForm::N11Click(int size) {
    FeedFontSize = size;
    SaveRssSettings();
}

void TNFForm::CheckBox1Click() {
    if (CheckBox1->isChecked())
        Timer1->start();
    else
        Timer1->stop();
    SaveRssSettings();
}

void TNFForm::Edit1Change() {
    Timer1->setInterval(static_cast<int>(FeedCheckInterval(Edit1->text().toStdString()).count()));
    SaveRssSettings();
}

} // namespace zora
