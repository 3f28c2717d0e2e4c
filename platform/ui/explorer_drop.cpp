/*
 * Takes local files dropped on a control and reports them through signals. SetDestinationControl
 * installs this object as an event filter on the control and the children it has at that moment;
 * eventFilter then claims drags that carry files, and Drop sorts their paths and emits the result.
 * Each watched widget's own drop setting is kept in a property, which has to be read before drops
 * are switched on and is put back by Unwatch.
 */
#include "platform/ui/explorer_drop.h"

#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QWidget>

namespace zora {

DroppedPaths SortDroppedPaths(const QList<QUrl>& urls, bool allowFolders) {
    DroppedPaths paths;
    for (const QUrl& url : urls) {
        if (!url.isLocalFile()) continue;
        const QString path = url.toLocalFile();
        if (path.isEmpty()) continue;
        if (allowFolders || QFileInfo(path).isFile())
            paths.accepted << path;
        else
            paths.refusedFolders << path;
    }
    return paths;
}

TExplorerDrop::TExplorerDrop(QObject* parent) : QObject(parent) {}

TExplorerDrop::~TExplorerDrop() {
    Unwatch();
}

void TExplorerDrop::SetEnabled(bool enabled) {
    if (destination_.isNull()) return;
    enabled_ = enabled;
    for (const QPointer<QWidget>& widget : watched_)
        if (widget) widget->setAcceptDrops(enabled || widget->property("zoraOwnDrops").toBool());
}

void TExplorerDrop::SetDestinationControl(QWidget* control) {
    if (control == destination_) return;
    // Has to come before Watch: a widget in both the old and the new tree would otherwise have the
    // setting made here recorded as its own.
    Unwatch();
    destination_ = control;
    if (control == nullptr) {
        // Set directly, since SetEnabled does nothing without a destination.
        enabled_ = false;
        return;
    }
    Watch(control);
    for (QWidget* child : control->findChildren<QWidget*>())
        Watch(child);
    SetEnabled(true);
}

void TExplorerDrop::Watch(QWidget* widget) {
    // A control that takes drops of its own (a text field takes dragged
    // text) keeps taking them when the drop is switched off again.
    widget->setProperty("zoraOwnDrops", widget->acceptDrops());
    widget->installEventFilter(this);
    watched_ << widget;
}

void TExplorerDrop::Unwatch() {
    for (const QPointer<QWidget>& widget : watched_) {
        if (!widget) continue;
        widget->removeEventFilter(this);
        widget->setAcceptDrops(widget->property("zoraOwnDrops").toBool());
    }
    watched_.clear();
}

bool TExplorerDrop::CarriesFiles(const QMimeData* data) const {
    if (data == nullptr || !data->hasUrls()) return false;
    for (const QUrl& url : data->urls())
        if (url.isLocalFile()) return true;
    return false;
}

bool TExplorerDrop::eventFilter(QObject* watched, QEvent* event) {
    const QEvent::Type type = event->type();
    if (type != QEvent::DragEnter && type != QEvent::DragMove && type != QEvent::Drop) return false;
    // Drag enter and move events derive from QDropEvent too, so one cast serves all three.
    auto* drop = static_cast<QDropEvent*>(event);
    if (!enabled_ || !CarriesFiles(drop->mimeData())) return false;
    if (type == QEvent::Drop) {
        // A child at (20, 30) in the destination, hit at its own (5, 5), gives (25, 35).
        const QPoint at = static_cast<QWidget*>(watched)->mapTo(destination_, drop->position().toPoint());
        Drop(*drop->mimeData(), at);
    }
    // A copy, so that the source is not told its files were moved.
    drop->setDropAction(Qt::CopyAction);
    drop->accept();
    return true; // a text field must not take the files' addresses as text
}

void TExplorerDrop::Drop(const QMimeData& data, const QPoint& at) {
    emit OnBeginDrop();
    const DroppedPaths paths = SortDroppedPaths(data.urls(), AllowFolders);
    // Replaced before the signals below, so Files() already matches this drop in their handlers;
    // during OnBeginDrop it still holds the previous one.
    files_ = paths.accepted;
    for (const QString& folder : paths.refusedFolders)
        emit OnFolderNotAllowed(folder);
    emit OnDropped(files_, at, FileCount());
}

} // namespace zora
