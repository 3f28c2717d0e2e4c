/*
 * Keeps the message rows and answers the view's requests for their texts, pictures and looks.
 * Every change to the rows is announced to the view through Qt's begin and end calls or signals,
 * in the order Qt demands, so that selection and display stay in step. Looks are worked out on
 * request and not stored. The model does not remember its sort order: callers pass column and
 * direction to Sort and Merge, and Merge relies on the rows already being in that order.
 */
#include "mainwindow/ui/message_list_model.h"

#include "core/colors.h"
#include "core/day_count.h"
#include "core/settings_store.h"
#include "mainwindow/list_colors.h"
#include "mainwindow/mainwindow_globals.h"
#include "store/ui/folder_tree_view.h"

#include <QColor>
#include <QFont>
#include <QMimeData>

namespace zora {

namespace {
int ImageOf(const MessageRow& r, int column) {
    switch (column) {
    case list_column::Read:
        return r.Image;
    case list_column::Priority:
        return r.PriorityImage;
    case list_column::Attachment:
        return r.AttachmentImage;
    case list_column::Size:
        return r.ServerDeleteImage;
    default:
        return -1;
    }
}

QString Text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// The row's category colours and styles; none (the view's own) for a row of
// no category. A system colour is the view's own as well.
QVariant LookOf(const MessageRow& r, int role) {
    // Settings and day are taken anew at each request, so a changed rule or a new day shows at the
    // next repaint without touching the rows.
    const RowLook look = LookOfRow(r, *CurrentSettings(), ShowingInboxFolder, NowDayCount());
    if (!look.Styled) return {};
    if (role == Qt::FontRole) {
        QFont font; // only the styles: the view's family and size stay
        font.setBold(look.Bold);
        font.setUnderline(look.Underline);
        font.setStrikeOut(look.StrikeOut);
        return font;
    }
    const std::int32_t color = role == Qt::ForegroundRole ? look.Font : look.Back;
    if (IsSystemColor(color)) return {};
    return QColor(static_cast<QRgb>(RgbOfColor(color)));
}
} // namespace

int MessageListModel::rowCount(const QModelIndex& parent) const {
    // A table has no child rows, so any valid parent gets 0; otherwise a tree view would nest the
    // whole list under each row.
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int MessageListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : list_column::Count;
}

QVariant MessageListModel::data(const QModelIndex& index, int role) const {
    // An index past the end gets an empty value here, because Row uses at() and would throw.
    if (!index.isValid() || index.row() >= rowCount()) return {};
    const MessageRow& r = Row(index.row());
    if (role == ImageIndexRole) return ImageOf(r, index.column());
    if (role == Qt::DecorationRole) {
        const int image = ImageOf(r, index.column());
        // Until SetImages has run the list is empty, and each cell simply has no picture.
        return image >= 0 && image < images_.size() ? QVariant(images_[image]) : QVariant();
    }
    if (role == Qt::ToolTipRole) return Text(r.To());
    if (role == Qt::ForegroundRole || role == Qt::BackgroundRole || role == Qt::FontRole)
        return LookOf(r, role);
    if (role != Qt::DisplayRole) return {};
    // Only display text is left at this point. The read, priority and attachment columns fall to
    // the default and show just their picture.
    switch (index.column()) {
    case list_column::From:
        return Text(r.From());
    case list_column::Subject:
        return Text(r.Subject());
    case list_column::Date:
        return Text(ShownDate(r));
    case list_column::To:
        return Text(r.To());
    case list_column::Folder:
        return Text(r.Folder());
    case list_column::Id:
        return Text(r.Id());
    case list_column::Size:
        return Text(r.SizeText());
    default:
        return {};
    }
}

QVariant MessageListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole || section < 0 ||
        section >= list_column::Count)
        return {};
    return captions_[section];
}

bool MessageListModel::setHeaderData(int section, Qt::Orientation orientation, const QVariant& value,
                                     int role) {
    // Captions are written under EditRole, Qt's default for this call, and read under DisplayRole.
    // The range check protects captions_, which is indexed by the section itself.
    if (orientation != Qt::Horizontal || role != Qt::EditRole || section < 0 || section >= list_column::Count)
        return false;
    captions_[section] = value.toString();
    emit headerDataChanged(orientation, section, section);
    return true;
}

void MessageListModel::SetImages(QList<QPixmap> images) {
    images_ = std::move(images);
    // With no rows the last index would be built from row -1 and be invalid, so nothing is
    // announced.
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, list_column::Count - 1));
}

void MessageListModel::SetRows(std::vector<MessageRow> rows) {
    // A reset makes views forget selection, current row and persistent indexes; a caller that
    // wants them back has to restore them afterwards.
    beginResetModel();
    rows_ = std::move(rows);
    endResetModel();
}

bool MessageListModel::removeRows(int row, int count, const QModelIndex& parent) {
    // The end may be touched but not passed: of 5 rows, row 3 with count 2 is accepted and count 3
    // refused.
    if (parent.isValid() || row < 0 || count <= 0 || row + count > rowCount()) return false;
    // Qt wants the last row included, hence the minus 1: row 3 with count 2 announces 3 to 4.
    beginRemoveRows({}, row, row + count - 1);
    rows_.erase(rows_.begin() + row, rows_.begin() + row + count);
    endRemoveRows();
    return true;
}

int MessageListModel::Merge(MessageRow row, int sortColumn, bool ascending) {
    // The place is needed before beginInsertRows, which must be told it while the rows are still
    // unchanged. The row is moved only after that.
    const auto at = static_cast<int>(MergePosition(rows_, row, sortColumn, ascending));
    beginInsertRows({}, at, at);
    rows_.insert(rows_.begin() + at, std::move(row));
    endInsertRows();
    return at;
}

void MessageListModel::Sort(int column, bool ascending) {
    // Must precede the reading of the persistent indexes, since views and selection models may
    // create theirs in answer to this signal.
    emit layoutAboutToBeChanged();
    const QModelIndexList before = persistentIndexList();
    // Sorted by positions, so the persistent indexes (the selection) follow their rows.
    const std::vector<std::size_t> order = SortedOrder(rows_, column, ascending);
    // The inverse of order, from old row to new. With order {2, 0, 1} the old row 2 comes first,
    // and newRowOf becomes {1, 2, 0}.
    std::vector<int> newRowOf(rows_.size());
    std::vector<MessageRow> sorted;
    sorted.reserve(rows_.size());
    for (std::size_t i = 0; i < order.size(); ++i) {
        newRowOf[order[i]] = static_cast<int>(i);
        // Moving empties the old row, so order has to name each row exactly once.
        sorted.push_back(std::move(rows_[order[i]]));
    }
    rows_ = std::move(sorted);
    QModelIndexList after;
    for (const QModelIndex& i : before)
        after.push_back(index(newRowOf[static_cast<std::size_t>(i.row())], i.column()));
    // The two lists are matched by position, so after must keep the order and length of before.
    changePersistentIndexList(before, after);
    emit layoutChanged();
}

void MessageListModel::SetRowImage(int row, int image) {
    // A row out of range throws here, before any signal is sent. The image is kept in 8 bits, so
    // it must lie between -128 and 127.
    rows_.at(static_cast<std::size_t>(row)).Image = static_cast<std::int8_t>(image);
    const QModelIndex cell = index(row, list_column::Read);
    emit dataChanged(cell, cell);
}

void MessageListModel::SetRowPriorityImage(int row, int image) {
    rows_.at(static_cast<std::size_t>(row)).PriorityImage = static_cast<std::int8_t>(image);
    const QModelIndex cell = index(row, list_column::Priority);
    emit dataChanged(cell, cell);
}

int MessageListModel::RowOfId(const std::string& id) const {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        if (rows_[i].Id() == id) return static_cast<int>(i);
    return -1;
}

Qt::ItemFlags MessageListModel::flags(const QModelIndex& index) const {
    Qt::ItemFlags f = QAbstractTableModel::flags(index);
    if (index.isValid()) f |= Qt::ItemIsDragEnabled;
    return f;
}

QStringList MessageListModel::mimeTypes() const {
    // The formats are read from a sample of the real drag data, so the announced types cannot
    // differ from those mimeData delivers. The sample is ours to delete.
    QMimeData* data = NewMailRowsDrag();
    const QStringList types = data->formats();
    delete data;
    return types;
}

QMimeData* MessageListModel::mimeData(const QModelIndexList&) const {
    // The indexes are not used; each call makes a new object, which passes to the caller.
    return NewMailRowsDrag();
}

} // namespace zora
