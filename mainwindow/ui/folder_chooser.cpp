/*
 * Lets the user pick a folder from a tree over a file system model. The tree's current index is
 * the only record of the choice: Path reads it, SetPath moves it, and F5 and "New folder" both end
 * by setting it again. FolderDialogCancelled carries the outcome to the caller; it is set at each
 * show and cleared only by OK with a folder selected.
 */
#include "mainwindow/ui/folder_chooser.h"

#include "core/language_texts.h"
#include "core/ui/main_input_box.h"
#include "core/ui/modal_windows.h"

#include <QAction>
#include <QDir>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zora {

TForm8* Form8 = nullptr;
bool FolderDialogCancelled = true;

TForm8::TForm8(QWidget* parent) : QDialog(parent), model_(new QFileSystemModel(this)) {
    setObjectName(QStringLiteral("Form8"));
    setWindowTitle(QStringLiteral("Folder"));
    resize(242, 425);
    model_->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    // Blocks changes through the tree itself; new folders are made with QDir instead, and the
    // model then picks them up.
    model_->setReadOnly(true);
    // The model loads and watches nothing until a root path is set.
    model_->setRootPath(QDir::rootPath());
    ShellTreeView1 = new QTreeView(this);
    ShellTreeView1->setObjectName(QStringLiteral("ShellTreeView1"));
    ShellTreeView1->setModel(model_);
    ShellTreeView1->setHeaderHidden(true);
    // Column 0 is the name; the size, type and date columns are hidden.
    for (int column = 1; column < model_->columnCount(); ++column)
        ShellTreeView1->hideColumn(column);
    ShellTreeView1->setContextMenuPolicy(Qt::ActionsContextMenu);
    Newfolder1 = new QAction(QStringLiteral("New folder"), ShellTreeView1);
    Newfolder1->setObjectName(QStringLiteral("Newfolder1"));
    ShellTreeView1->addAction(Newfolder1);
    connect(Newfolder1, &QAction::triggered, this, &TForm8::Newfolder1Click);
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &TForm8::BitBtn1Click);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(ShellTreeView1, 1);
    layout->addWidget(BitBtn1, 0, Qt::AlignRight);
    SetPath(QDir::homePath());
}

QString TForm8::Path() const {
    const QModelIndex index = ShellTreeView1->currentIndex();
    return index.isValid() ? model_->filePath(index) : QString();
}

// A path the model does not know gives an invalid index, which leaves no folder selected, so Path
// then returns an empty string.
void TForm8::SetPath(const QString& path) {
    const QModelIndex index = model_->index(path);
    ShellTreeView1->setCurrentIndex(index);
    ShellTreeView1->scrollTo(index);
}

void TForm8::showEvent(QShowEvent* event) {
    // Reset at every show, so an earlier OK does not count when the dialog is closed by its title
    // bar this time.
    FolderDialogCancelled = true;
    QDialog::showEvent(event);
}

void TForm8::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_F5) { // the file system model follows changes; F5 reads the folder again
        // The selection is kept as text because the indexes may not outlast the change of root.
        // The detour through an empty root is needed: setting the root path already in force does
        // nothing.
        const QString path = Path();
        model_->setRootPath(QString());
        model_->setRootPath(QDir::rootPath());
        SetPath(path);
        return;
    }
    // QDialog would otherwise close the dialog on this key.
    if (event->key() == Qt::Key_Escape) return; // no reaction to Escape
    QDialog::keyPressEvent(event);
}

void TForm8::BitBtn1Click() {
    const bool chosen = !Path().isEmpty();
    accept();
    // Setting this after accept is early enough: a modal run returns to its caller only once this
    // slot has ended.
    FolderDialogCancelled = !chosen; // no folder chosen is no folder to save into
}

void TForm8::Newfolder1Click() {
    const QString parentPath = Path();
    if (parentPath.isEmpty() || Form30 == nullptr) return;
    Form30->setWindowTitle(QString::fromStdString(LanguageTexts[289]));
    Form30->TntLabel1->setText(QString::fromStdString(LanguageTexts[312]));
    Form30->TntEdit1->setEchoMode(QLineEdit::Normal);
    Form30->TntEdit1->clear();
    // Preset to true, so a box closed without confirming counts as cancelled. The input box is
    // shared with other commands, which is why its title, label, echo mode and text are all set
    // again before each use.
    Form30->InputCancelled = true;
    Modal().Exec(*Form30);
    if (Form30->InputCancelled) return;
    const QString name = Form30->TntEdit1->text().trimmed();
    if (name.isEmpty()) return;
    // The new folder goes right inside the selected one, never elsewhere.
    if (name.contains(QLatin1Char('/')) || name.contains(QStringLiteral(".."))) {
        Modal().Message(this, windowTitle(), QStringLiteral("A folder name may not contain \"/\" or \"..\"."),
                        MessageKind::Error);
        return;
    }
    const QString target = parentPath + QLatin1Char('/') + name;
    // mkpath also succeeds when the folder already exists, in which case that folder is simply
    // selected. On failure the selection stays where it was.
    if (QDir().mkpath(target)) SetPath(target);
}

} // namespace zora
