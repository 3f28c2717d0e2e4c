#include "core/core_globals.h"
#include "store/folder_settings.h"
#include "store/folder_tree.h"
#include "store/message_index.h"
#include "store/ui/folder_tree_view.h"
#include "store/ui/list_columns.h"
#include "store/unread_list.h"
#include "tests/store/store_fixture.h"

#include <thread>

#include <QApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTreeWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

using test::FileMails;
using test::FolderMail;

// Fifteen pictures told apart by their colour.
QList<QPixmap> Images() {
    QList<QPixmap> images;
    for (int i = 0; i < 15; ++i) {
        QPixmap p(16, 16);
        p.fill(QColor::fromHsv(i * 24, 255, 255));
        images.push_back(p);
    }
    return images;
}

// "caption [image] bold" for every item, depth first.
std::vector<std::string> Items(const QTreeWidget& tree) {
    std::vector<std::string> out;
    std::function<void(const QTreeWidgetItem*)> walk = [&](const QTreeWidgetItem* item) {
        out.push_back(item->text(0).toStdString() + " [" +
                      std::to_string(item->data(0, FolderTreeView::ImageIndexRole).toInt()) + "]" +
                      (item->font(0).bold() ? " bold" : ""));
        for (int i = 0; i < item->childCount(); ++i)
            walk(item->child(i));
    };
    for (int i = 0; i < tree.topLevelItemCount(); ++i)
        walk(tree.topLevelItem(i));
    return out;
}

class FolderTreeViewTest : public test::StoreTest {
protected:
    void SetUp() override {
        StoreTest::SetUp();
        LoadMailHeadList();
    }
};

TEST_F(FolderTreeViewTest, ShowsTheNodesWithCountersImagesAndBoldUnread) {
    for (const char* p : {"Inbox\\", "Inbox\\Work\\", "Outbox\\", "Trash\\"})
        AddFolderSettings(p);
    SendFolderPairs = StringList({"Outbox\\", "Sent\\"});
    DeletedFoldersList = StringList({"Trash\\", "Acc"});
    const TMailFile unread = FolderMail("Inbox\\Work\\", 1);
    FileMails({unread, FolderMail("Inbox\\", 2), FolderMail("Trash\\", 3)});
    AppendUnread(unread);

    FolderTreeView view;
    view.SetImages(Images());
    RebuildFolderTree();
    EXPECT_EQ(Items(view),
              (std::vector<std::string>{"\\ (0/0) [5] bold", "Inbox (0/1) [5] bold", "Work (1/1) [5] bold",
                                        "Outbox (0/0) [8]", "Trash (0/1) [6]"}));
    const QTreeWidgetItem* trash = view.ItemOf(FindFolderNode("Trash\\"));
    ASSERT_NE(trash, nullptr);
    EXPECT_EQ(trash->icon(0).pixmap(16, 16).toImage().pixel(8, 8), Images()[6].toImage().pixel(8, 8));

    // Read in the sub-folder: neither it nor the folders above it stay bold.
    UpdateFolderCaption("Inbox\\Work\\", -1, true, false);
    EXPECT_EQ(Items(view), (std::vector<std::string>{"\\ (0/0) [5]", "Inbox (0/1) [5]", "Work (0/1) [5]",
                                                     "Outbox (0/0) [8]", "Trash (0/1) [6]"}));
}

TEST_F(FolderTreeViewTest, WhatTheUserExpandsSelectsAndScrollsToOutlivesARebuild) {
    for (int i = 0; i < 40; ++i)
        AddFolderSettings("F" + std::to_string(100 + i) + "\\Sub\\");
    FolderTreeView view;
    view.resize(200, 120);
    view.show();
    RebuildFolderTree();

    view.ItemOf(FolderTreeNodes.Root())->setExpanded(true);
    QTreeWidgetItem* f105 = view.ItemOf(FindFolderNode("F105\\"));
    f105->setExpanded(true);
    view.setCurrentItem(view.ItemOf(FindFolderNode("F105\\Sub\\")));
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    QApplication::processEvents();
    ASSERT_NE(FolderTreeNodes.TopItem, nullptr);
    const std::string top = FolderPathOfNode(*FolderTreeNodes.TopItem);

    RebuildFolderTree();
    QApplication::processEvents();
    EXPECT_TRUE(view.ItemOf(FindFolderNode("F105\\"))->isExpanded());
    EXPECT_FALSE(view.ItemOf(FindFolderNode("F106\\"))->isExpanded());
    ASSERT_NE(view.currentItem(), nullptr);
    EXPECT_EQ(view.NodeOf(view.currentItem()), FindFolderNode("F105\\Sub\\"));
    EXPECT_EQ(view.currentItem()->data(0, FolderTreeView::ImageIndexRole).toInt(),
              folder_image::SelectedOpen);
    EXPECT_EQ(FolderPathOfNode(*view.NodeOf(view.itemAt(0, 0))), top);
}

TEST_F(FolderTreeViewTest, ACounterChangePostedByAWorkerReachesTheView) {
    AddFolderSettings("Inbox\\");
    FolderTreeView view;
    RebuildFolderTree();
    std::thread([] { PostFolderCaptionChange("Inbox\\", 2, true, true); }).join();
    EXPECT_EQ(view.ItemOf(FindFolderNode("Inbox\\"))->text(0).toStdString(), "Inbox (0/0)");
    QApplication::processEvents();
    const QTreeWidgetItem* inbox = view.ItemOf(FindFolderNode("Inbox\\"));
    EXPECT_EQ(inbox->text(0).toStdString(), "Inbox (2/2)");
    EXPECT_TRUE(inbox->font(0).bold());
}

TEST_F(FolderTreeViewTest, ListColumnsKeepTheirOrderAndWidths) {
    QTreeWidget list;
    list.setColumnCount(10);
    QHeaderView& header = *list.header();
    header.setStretchLastSection(false);
    header.moveSection(header.visualIndex(4), 0); // "Subject" first
    header.moveSection(header.visualIndex(9), 2);
    for (int id = 0; id < 10; ++id)
        header.resizeSection(id, 30 + id);
    SaveListColumns(header, profile_.file("Column.dat"));

    QTreeWidget fresh;
    fresh.setColumnCount(10);
    fresh.header()->setStretchLastSection(false);
    LoadListColumns(*fresh.header(), profile_.file("Column.dat"));
    for (int position = 0; position < 10; ++position) {
        SCOPED_TRACE(position);
        const int id = header.logicalIndex(position);
        EXPECT_EQ(fresh.header()->logicalIndex(position), id);
        EXPECT_EQ(fresh.header()->sectionSize(id), 30 + id);
    }
}

} // namespace
} // namespace zora
