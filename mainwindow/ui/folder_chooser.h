#pragma once
// The folder chooser (TForm8): the folders of the file system as a tree
// (folders only, refreshed by the file system's changes and by F5), "New
// folder" in its menu, and OK. Shown modally; afterwards
// FolderDialogCancelled false means confirmed and Path() is the chosen
// folder.

#include <QDialog>

class QFileSystemModel;
class QPushButton;
class QTreeView;

namespace zora {

// The chooser was closed without OK (or without a folder chosen).
extern bool FolderDialogCancelled;

class TForm8 : public QDialog {
    Q_OBJECT
public:
    explicit TForm8(QWidget* parent = nullptr);

    QTreeView* ShellTreeView1;
    QPushButton* BitBtn1; // "OK"
    QAction* Newfolder1;

    // The selected folder; empty when none is.
    QString Path() const;
    void SetPath(const QString& path);
    // "New folder": the name asked in the input box, created below the
    // selected folder together with any missing parents. A name that would
    // leave the folder ("..", a "/") or cannot be made changes nothing.
    void Newfolder1Click();

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BitBtn1Click();

    QFileSystemModel* model_;
};

extern TForm8* Form8;

} // namespace zora
