#pragma once
// The calendar window's two day lists: the whole-day list, and the day list
// of hour lines 00:00 to 23:00, each followed by its entry lines, drawn by
// the kind of line it holds (never by its text) and a target for mails
// dropped from the main window's list.

#include <QListWidget>
#include <QStyledItemDelegate>

namespace zora {

// Set on every line: true for an hour line.
inline constexpr int kHourLineRole = Qt::UserRole + 1;
// Set on every line: its index in the window's DayView lines.
inline constexpr int kDayLineRole = Qt::UserRole + 2;

class DayList : public QListWidget {
    Q_OBJECT
public:
    explicit DayList(QWidget* parent = nullptr);

signals:
    // A double click anywhere in the list, also below its lines.
    void DoubleClicked();
    // Mails of the main window's list dropped on the line `row` (-1: below every line).
    void MailsDropped(int row);

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
};

class DayLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

} // namespace zora
