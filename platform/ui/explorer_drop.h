#pragma once
// Files dragged from a file manager onto a window: the drop on the control
// given (and on every control inside it when it is set) is taken as a list
// of local files.
// Folders count only when allowed; without leave every dropped folder is
// reported and left out. Nothing is opened or run here.

#include <QList>
#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QStringList>
#include <QUrl>

class QMimeData;
class QWidget;

namespace zora {

// The drop's local paths sorted out: the files (and the folders when
// allowed), and the folders refused. Paths that are not local files (a web
// address dragged from a browser) are neither.
struct DroppedPaths {
    QStringList accepted;
    QStringList refusedFolders;
};
DroppedPaths SortDroppedPaths(const QList<QUrl>& urls, bool allowFolders);

class TExplorerDrop : public QObject {
    Q_OBJECT
public:
    explicit TExplorerDrop(QObject* parent = nullptr);
    ~TExplorerDrop() override;

    // Files are taken only while enabled and a control is set.
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool AllowFolders = false;
    // The control that takes drops; setting one enables the drop, nullptr
    // disables it. Setting the control that is set already changes nothing.
    QWidget* DestinationControl() const { return destination_; }
    void SetDestinationControl(QWidget* control);

    // The paths of the last drop.
    const QStringList& Files() const { return files_; }
    int FileCount() const { return static_cast<int>(files_.size()); }

signals:
    void OnBeginDrop();
    // After every drop: its paths, where it fell (in the control's
    // coordinates) and how many paths there are.
    void OnDropped(const QStringList& files, const QPoint& at, int count);
    void OnFolderNotAllowed(const QString& path);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Watch(QWidget* widget);
    void Unwatch();
    bool CarriesFiles(const QMimeData* data) const;
    void Drop(const QMimeData& data, const QPoint& at);

    bool enabled_ = false;
    QPointer<QWidget> destination_;
    QList<QPointer<QWidget>> watched_;
    QStringList files_;
};

} // namespace zora
