#pragma once
// The message list's rows for its view: one MessageRow a row, ten columns.
// The view asks only for the rows it shows, so a folder of any size fills
// in one step.

#include "mainwindow/message_rows.h"

#include <vector>

#include <QAbstractTableModel>
#include <QList>
#include <QPixmap>
#include <QStringList>

namespace zora {

class MessageListModel : public QAbstractTableModel {
    Q_OBJECT
public:
    // The image index of a cell: the item image in column 0, the priority,
    // attachment and server-deletion images in columns 1, 2 and 9; -1 for none.
    static constexpr int ImageIndexRole = Qt::UserRole + 1;

    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
    // The language sets the captions, by column id.
    bool setHeaderData(int section, Qt::Orientation orientation, const QVariant& value, int role) override;
    // Rows are dragged onto the folder tree; the drop moves the selected mails.
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QStringList mimeTypes() const override;
    QMimeData* mimeData(const QModelIndexList& indexes) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::CopyAction | Qt::MoveAction; }

    // The row icons, looked up by the image indexes.
    void SetImages(QList<QPixmap> images);
    const QList<QPixmap>& Images() const { return images_; }

    const std::vector<MessageRow>& Rows() const { return rows_; }
    const MessageRow& Row(int row) const { return rows_.at(static_cast<std::size_t>(row)); }
    void SetRows(std::vector<MessageRow> rows);
    bool removeRows(int row, int count, const QModelIndex& parent = {}) override;
    void Clear() { SetRows({}); }
    // Inserts at the row's place in the present order.
    int Merge(MessageRow row, int sortColumn, bool ascending);
    void Sort(int column, bool ascending);
    // The item image of column 0.
    void SetRowImage(int row, int image);
    // The priority image of column 1.
    void SetRowPriorityImage(int row, int image);
    // The first row with the Id; -1 when none.
    int RowOfId(const std::string& id) const;

private:
    std::vector<MessageRow> rows_;
    QList<QPixmap> images_;
    QStringList captions_ = {"Read", "Priority", "Attachment", "From", "Subject",
                             "Date", "To",       "Folder",     "ID",   "Delete from Server"};
};

} // namespace zora
