#pragma once
// The folder tree of the main window (TreeView1): draws FolderTreeNodes,
// node by node with its caption, its image from the folder image list and
// in bold when FolderHasUnread (not while mails are dragged over it), and keeps the tree's expanded nodes,
// the selection and the top visible node in step with what the user does. One view at a time shows the tree.

#include "store/folder_tree.h"

#include <unordered_map>

#include <QList>
#include <QPixmap>
#include <QTreeWidget>

class QMimeData;

namespace zora {

// The drag of the main window's message list rows: its own type, holding the
// process id, so that a drag from another program's list is never taken.
QMimeData* NewMailRowsDrag();
bool IsMailRowsDrag(const QMimeData* data);

class FolderTreeView : public QTreeWidget, public FolderTreeObserver {
    Q_OBJECT
public:
    // The item data role that holds a node's image index.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    explicit FolderTreeView(QWidget* parent = nullptr);
    ~FolderTreeView() override;

    // The folder image list; images are looked up by the nodes' indexes.
    void SetImages(QList<QPixmap> images);

    QTreeWidgetItem* ItemOf(const FolderNode* node) const;
    FolderNode* NodeOf(const QTreeWidgetItem* item) const;

    void TreeRebuilt() override;
    void CaptionChanged(FolderNode& node) override;

signals:
    // The left mouse button let go over a folder's node.
    void FolderClicked();
    // Rows of the message list dropped on a folder's node.
    void MailsDropped(FolderNode* node);
    // A drag entered, moved over, left or dropped on the tree.
    void DragEventSeen();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    QTreeWidgetItem* AddItem(FolderNode& node, QTreeWidgetItem* parent);
    void ShowNode(QTreeWidgetItem& item, const FolderNode& node);
    void UpdateFonts();
    // The node the dragged mails would be dropped on; nullptr for none.
    void SetDropTarget(QTreeWidgetItem* item);
    void NoteTopItem();

    QList<QPixmap> images_;
    std::unordered_map<const FolderNode*, QTreeWidgetItem*> items_;
    std::unordered_map<const QTreeWidgetItem*, FolderNode*> nodes_;
    bool rebuilding_ = false;
    QTreeWidgetItem* dropTarget_ = nullptr;
};

} // namespace zora
