/*
 * Keeps a tree widget and FolderTreeNodes in step in both directions. TreeRebuilt draws the nodes
 * anew and restores expansion, selection and scroll position from them, while the connected
 * signals write the user's changes back. Two maps tie a node to its item and an item to its node,
 * and their pointers hold only until the next rebuild. Mail rows dragged over the tree mark one
 * item as the drop target, and a drop on a folder ends in MailsDropped.
 */
#include "store/ui/folder_tree_view.h"

#include <QCoreApplication>
#include <QDropEvent>
#include <QHeaderView>
#include <QIcon>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>

namespace zora {

namespace {
const QString kMailRowsType = QStringLiteral("application/x-zora-mail-rows");
} // namespace

// The payload is the process id in decimal digits, such as "4120", which IsMailRowsDrag compares
// with its own. The caller takes over the returned object.
QMimeData* NewMailRowsDrag() {
    auto* data = new QMimeData;
    data->setData(kMailRowsType, QByteArray::number(QCoreApplication::applicationPid()));
    return data;
}

bool IsMailRowsDrag(const QMimeData* data) {
    return data != nullptr && data->hasFormat(kMailRowsType) &&
           data->data(kMailRowsType) == QByteArray::number(QCoreApplication::applicationPid());
}

FolderTreeView::FolderTreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setAcceptDrops(true);
    setDropIndicatorShown(true);
    setDragDropMode(QAbstractItemView::DropOnly);
    connect(this, &QTreeWidget::itemExpanded, this, [this](QTreeWidgetItem* item) {
        if (FolderNode* node = NodeOf(item); node && !rebuilding_) node->Expanded = true;
    });
    connect(this, &QTreeWidget::itemCollapsed, this, [this](QTreeWidgetItem* item) {
        if (FolderNode* node = NodeOf(item); node && !rebuilding_) node->Expanded = false;
    });
    connect(this, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* current) {
        if (!rebuilding_) FolderTreeNodes.Selected = NodeOf(current);
    });
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { NoteTopItem(); });
    FolderTreeNodes.Observer = this;
    // The queued call makes the changes run from the event loop in the view's own thread, wherever
    // the waker was called, and Qt drops it if the view is gone by then.
    SetPostedCaptionWaker([this] {
        QMetaObject::invokeMethod(
            this, [] { ApplyPostedFolderCaptionChanges(); }, Qt::QueuedConnection);
    });
    TreeRebuilt();
}

FolderTreeView::~FolderTreeView() {
    // The waker holds a pointer to this view, so it must not outlive it. The observer is cleared
    // only if no other view has taken its place.
    SetPostedCaptionWaker({});
    if (FolderTreeNodes.Observer == this) FolderTreeNodes.Observer = nullptr;
}

void FolderTreeView::SetImages(QList<QPixmap> images) {
    images_ = std::move(images);
    for (const auto& [node, item] : items_)
        ShowNode(*item, *node);
}

QTreeWidgetItem* FolderTreeView::ItemOf(const FolderNode* node) const {
    const auto it = items_.find(node);
    return it == items_.end() ? nullptr : it->second;
}

FolderNode* FolderTreeView::NodeOf(const QTreeWidgetItem* item) const {
    const auto it = nodes_.find(item);
    return it == nodes_.end() ? nullptr : it->second;
}

void FolderTreeView::TreeRebuilt() {
    // The blocker silences this widget's signals but not those of its scroll bar, so NoteTopItem
    // needs the flag as well. Without it, a scroll during the rebuild could overwrite the stored
    // top node before it is restored below.
    rebuilding_ = true;
    const QSignalBlocker block(this);
    clear();
    items_.clear();
    nodes_.clear();
    dropTarget_ = nullptr;
    for (const auto& top : FolderTreeNodes.TopNodes())
        AddItem(*top, nullptr);
    for (const auto& [node, item] : items_)
        item->setExpanded(node->Expanded);
    UpdateFonts();
    if (QTreeWidgetItem* selected = ItemOf(FolderTreeNodes.Selected)) setCurrentItem(selected);
    // Scrolling comes last, since expanding items and setting the current one can move the view.
    if (QTreeWidgetItem* top = ItemOf(FolderTreeNodes.TopItem)) scrollToItem(top, PositionAtTop);
    rebuilding_ = false;
}

void FolderTreeView::CaptionChanged(FolderNode& node) {
    if (QTreeWidgetItem* item = ItemOf(&node)) ShowNode(*item, node);
    UpdateFonts(); // a counter below a folder decides its bold too
}

QTreeWidgetItem* FolderTreeView::AddItem(FolderNode& node, QTreeWidgetItem* parent) {
    auto* item = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(this);
    items_[&node] = item;
    nodes_[item] = &node;
    ShowNode(*item, node);
    for (const auto& child : node.Children)
        AddItem(*child, item);
    return item;
}

void FolderTreeView::ShowNode(QTreeWidgetItem& item, const FolderNode& node) {
    item.setText(0, QString::fromStdString(node.Caption));
    item.setData(0, ImageIndexRole, node.ImageIndex);
    QIcon icon;
    // An index outside the list gives no image: with 5 images, 0 to 4 are drawn, while -1 or 5
    // leaves the icon empty.
    if (node.ImageIndex >= 0 && node.ImageIndex < images_.size()) icon.addPixmap(images_[node.ImageIndex]);
    if (node.SelectedIndex >= 0 && node.SelectedIndex < images_.size())
        icon.addPixmap(images_[node.SelectedIndex], QIcon::Selected);
    item.setIcon(0, icon);
}

void FolderTreeView::UpdateFonts() {
    for (const auto& [node, item] : items_) {
        QFont font = item->font(0);
        font.setBold(FolderHasUnread(*node) && item != dropTarget_);
        item->setFont(0, font);
    }
}

void FolderTreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidget::mouseReleaseEvent(event);
    if (event->button() == Qt::LeftButton && itemAt(event->position().toPoint()) != nullptr)
        emit FolderClicked();
}

void FolderTreeView::dragEnterEvent(QDragEnterEvent* event) {
    emit DragEventSeen();
    if (IsMailRowsDrag(event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void FolderTreeView::SetDropTarget(QTreeWidgetItem* item) {
    // Drag moves come often and UpdateFonts walks all items, so it runs only when the target
    // changes.
    if (item == dropTarget_) return;
    dropTarget_ = item;
    UpdateFonts();
}

void FolderTreeView::dragMoveEvent(QDragMoveEvent* event) {
    emit DragEventSeen();
    // A foreign drag or a spot without an item gives no target; the move is refused there and the
    // former target gets its usual font back.
    QTreeWidgetItem* target =
        IsMailRowsDrag(event->mimeData()) ? itemAt(event->position().toPoint()) : nullptr;
    SetDropTarget(target);
    if (target != nullptr)
        event->acceptProposedAction();
    else
        event->ignore();
}

void FolderTreeView::dragLeaveEvent(QDragLeaveEvent* event) {
    emit DragEventSeen();
    QTreeWidget::dragLeaveEvent(event);
    SetDropTarget(nullptr);
}

void FolderTreeView::dropEvent(QDropEvent* event) {
    emit DragEventSeen();
    if (!IsMailRowsDrag(event->mimeData())) {
        event->ignore();
        return;
    }
    SetDropTarget(nullptr);
    FolderNode* node = NodeOf(itemAt(event->position().toPoint()));
    // The list's rows stay where they are; the move takes them away.
    event->setDropAction(Qt::CopyAction);
    event->accept();
    if (node != nullptr) emit MailsDropped(node);
}

void FolderTreeView::NoteTopItem() {
    if (!rebuilding_) FolderTreeNodes.TopItem = NodeOf(itemAt(0, 0));
}

} // namespace zora
