/*
 * Shows label and value pairs as a flat, read-only list that fills its dialog to the edges. The
 * constructor builds the empty list once, and each later ShowRows call replaces its whole content.
 */
#include "mainwindow/ui/statistics_window.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zora {

TForm16* Form16 = nullptr;

TForm16::TForm16(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form16"));
    setWindowTitle(QStringLiteral("Stats"));
    resize(733, 444);
    ListView1 = new QTreeWidget(this);
    ListView1->setObjectName(QStringLiteral("ListView1"));
    ListView1->setColumnCount(2);
    ListView1->setRootIsDecorated(false);
    ListView1->setSelectionBehavior(QAbstractItemView::SelectRows);
    ListView1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    ListView1->header()->hide();
    ListView1->setColumnWidth(0, 300);
    ListView1->setColumnWidth(1, 200);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(ListView1);
}

void TForm16::ShowRows(const std::vector<std::pair<std::string, std::string>>& rows) {
    // Clearing deletes the old items, so a pointer to a row must not be kept across a call.
    ListView1->clear();
    // The tree owns the items added here and deletes them; an empty vector leaves an empty list.
    for (const auto& [label, value] : rows)
        ListView1->addTopLevelItem(
            new QTreeWidgetItem(QStringList{QString::fromStdString(label), QString::fromStdString(value)}));
}

} // namespace zora
