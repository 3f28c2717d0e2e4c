/*
 * Cuts the bitmap strips in the program folder into square cells and checks that the listed folder
 * roles and four toolbar buttons each get a picture with at least one visible pixel.
 */
#include "core/ui/image_strip.h"
#include "mainwindow/ui/main_window.h"
#include "store/folder_tree.h"
#include "tests/mainwindow/window_fixture.h"

#include <QToolButton>

#include <gtest/gtest.h>

namespace zora {
namespace {

// True when some pixel is not transparent.
bool Drawn(const QImage& image) {
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) != 0) return true;
    return false;
}

class DrawnPicturesTest : public test::WindowTest {};

TEST_F(DrawnPicturesTest, EveryFolderRoleHasAPicture) {
    QList<QPixmap> images;
    LoadImageStrip(images, test::ProgramDir() + "/IM1.bmp", 16, 16);
    for (const int image :
         {folder_image::Plain, folder_image::DeletedItems, folder_image::SelectedOpen, folder_image::ToSend,
          folder_image::Spam, folder_image::Sent, folder_image::Inbox}) {
        // A fatal check, because the next line would index past the end if the strip held fewer
        // cells than this role's number.
        ASSERT_LT(image, images.size());
        EXPECT_TRUE(Drawn(images[image].toImage())) << image;
    }
}

TEST_F(DrawnPicturesTest, EveryCommandButtonShowsAPicture) {
    form_ = std::make_unique<TForm1>();
    LoadImageStrip(form_->ImageList2, test::ProgramDir() + "/IM2.bmp", 24, 24);
    form_->ShowToolbarImages();
    for (QToolButton* button :
         {form_->ToolButton2, form_->ToolButton3, form_->ToolButton4, form_->ToolButton5}) {
        SCOPED_TRACE(button->objectName().toStdString());
        ASSERT_FALSE(button->icon().isNull());
        // An icon that is not null can still be fully transparent, so its pixels are looked at
        // too.
        EXPECT_TRUE(Drawn(button->icon().pixmap(24, 24).toImage()));
    }
}

} // namespace
} // namespace zora
