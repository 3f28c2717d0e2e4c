// Files dropped from a file manager: what is taken, what is refused, and a
// drop as a file manager sends it (text/uri-list, percent-encoded, long names).

#include "platform/ui/explorer_drop.h"
#include "tests/support/temp_dir.h"

#include <filesystem>

#include <QApplication>
#include <QDropEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace zora {
namespace {

QUrl FileUrl(const std::string& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path));
}

// A drag that enters the widget and is dropped there.
bool DropOn(QWidget& widget, QMimeData& data, QPoint at = {5, 5}) {
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &enter);
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&widget, &drop);
    return drop.isAccepted();
}

class ExplorerDropTest : public ::testing::Test {
protected:
    ExplorerDropTest() {
        dir_.write("one.txt", "1");
        dir_.write("two words.pdf", "2");
        std::filesystem::create_directory(dir_.file("folder"));
        panel_.resize(300, 100);
        field_ = new QLineEdit(&panel_);
        auto* layout = new QVBoxLayout(&panel_);
        layout->addWidget(field_);
    }
    test::TempDir dir_;
    QWidget panel_;
    QLineEdit* field_;
    TExplorerDrop drop_;
};

TEST(SortDroppedPaths, FoldersOnlyWhenAllowed) {
    test::TempDir dir;
    dir.write("a.txt", "a");
    std::filesystem::create_directory(dir.file("sub"));
    const QList<QUrl> urls = {FileUrl(dir.file("a.txt")), FileUrl(dir.file("sub")),
                              QUrl(QStringLiteral("https://example.org/page")), FileUrl(dir.file("gone"))};
    const DroppedPaths refused = SortDroppedPaths(urls, false);
    EXPECT_EQ(refused.accepted, QStringList{QString::fromStdString(dir.file("a.txt"))});
    EXPECT_EQ(refused.refusedFolders, (QStringList{QString::fromStdString(dir.file("sub")),
                                                   QString::fromStdString(dir.file("gone"))}));
    const DroppedPaths allowed = SortDroppedPaths(urls, true);
    EXPECT_EQ(allowed.accepted.size(), 3);
    EXPECT_TRUE(allowed.refusedFolders.isEmpty());
}

TEST_F(ExplorerDropTest, TwoFilesAndAFolderGiveTwoFilesAndOneReport) {
    drop_.SetDestinationControl(&panel_);
    drop_.SetDestinationControl(&panel_); // the same control again: still one drop per drop
    EXPECT_TRUE(drop_.Enabled());
    QSignalSpy begun(&drop_, &TExplorerDrop::OnBeginDrop);
    QSignalSpy dropped(&drop_, &TExplorerDrop::OnDropped);
    QSignalSpy folders(&drop_, &TExplorerDrop::OnFolderNotAllowed);
    QMimeData data;
    data.setUrls(
        {FileUrl(dir_.file("one.txt")), FileUrl(dir_.file("folder")), FileUrl(dir_.file("two words.pdf"))});
    EXPECT_TRUE(DropOn(panel_, data, {7, 9}));
    EXPECT_EQ(begun.count(), 1);
    ASSERT_EQ(dropped.count(), 1);
    EXPECT_EQ(dropped[0][0].toStringList(),
              (QStringList{QString::fromStdString(dir_.file("one.txt")),
                           QString::fromStdString(dir_.file("two words.pdf"))}));
    EXPECT_EQ(dropped[0][1].toPoint(), QPoint(7, 9));
    EXPECT_EQ(dropped[0][2].toInt(), 2);
    ASSERT_EQ(folders.count(), 1);
    EXPECT_EQ(folders[0][0].toString(), QString::fromStdString(dir_.file("folder")));
    EXPECT_EQ(drop_.FileCount(), 2);
}

TEST_F(ExplorerDropTest, AFileManagersUriListOnAFieldInsideThePanel) {
    const std::string longName = std::string(140, 'x') + " \xC3\xA9t\xC3\xA9 100%.txt";
    dir_.write(longName, "long");
    drop_.SetDestinationControl(&panel_);
    QSignalSpy dropped(&drop_, &TExplorerDrop::OnDropped);
    // As a file manager writes it: percent-encoded, CR LF after each line.
    QByteArray list;
    for (const std::string& name : {std::string("one.txt"), std::string("two words.pdf"), longName})
        list += FileUrl(dir_.file(name)).toEncoded() + "\r\n";
    ASSERT_TRUE(list.contains("two%20words.pdf"));
    ASSERT_TRUE(list.contains("%C3%A9t%C3%A9%20100%25.txt"));
    QMimeData data;
    data.setData(QStringLiteral("text/uri-list"), list);
    EXPECT_TRUE(DropOn(*field_, data));
    ASSERT_EQ(dropped.count(), 1);
    const QStringList files = dropped[0][0].toStringList();
    ASSERT_EQ(files.size(), 3);
    EXPECT_EQ(files[2].toStdString(), dir_.file(longName));
    EXPECT_TRUE(field_->text().isEmpty()); // the field did not take the addresses as text
}

TEST_F(ExplorerDropTest, NothingIsTakenWhileOffOrWithoutAControl) {
    QSignalSpy dropped(&drop_, &TExplorerDrop::OnDropped);
    QMimeData data;
    data.setUrls({FileUrl(dir_.file("one.txt"))});
    drop_.SetEnabled(true); // no control yet: stays off
    EXPECT_FALSE(drop_.Enabled());
    EXPECT_FALSE(DropOn(panel_, data));
    drop_.SetDestinationControl(&panel_);
    drop_.SetEnabled(false);
    EXPECT_FALSE(DropOn(panel_, data));
    drop_.SetEnabled(true);
    drop_.AllowFolders = true;
    EXPECT_TRUE(DropOn(panel_, data));
    drop_.SetDestinationControl(nullptr);
    EXPECT_FALSE(drop_.Enabled());
    EXPECT_FALSE(DropOn(panel_, data));
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_TRUE(field_->acceptDrops()); // the field takes dragged text again
}

} // namespace
} // namespace zora
