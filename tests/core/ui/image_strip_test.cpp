/*
 * Builds bitmap strips on disk and checks how LoadImageStrip cuts them into pixmaps. WriteStrip
 * paints 16-pixel cells whose colours come from PictureColour, so a test can tell from one pixel
 * which cell a picture was cut from. The two failure tests start with a filled list, because an
 * empty one could not show that old pictures are dropped.
 */
#include "core/errors.h"
#include "core/ui/image_strip.h"
#include "tests/support/temp_dir.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zora {
namespace {

const QRgb kMask = qRgb(255, 0, 255);

// Each channel depends on i, so neighbouring cells differ. Picture 4 is (160, 80, 14); up to i = 6
// the values stay within 0 to 255.
QRgb PictureColour(int i) {
    return qRgb(40 * i, 200 - 30 * i, 10 + i);
}

// A strip of pictures of 16 x 16, picture i filled with its own colour and a
// mask-coloured corner; the mask colour also at (width - 1, 1).
std::string WriteStrip(const test::TempDir& dir, const std::string& name, int width, int height) {
    QImage strip(width, height, QImage::Format_RGB32);
    strip.fill(qRgb(1, 2, 3));
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < height; ++y)
            strip.setPixel(x, y, x / 16 < 5 ? PictureColour(x / 16) : qRgb(9, 9, 9));
    for (int i = 0; i * 16 < width; ++i)
        strip.setPixel(i * 16, 0, kMask);
    strip.setPixel(width - 1, 1, kMask);
    const std::string path = dir.file(name);
    // The format is named explicitly, so the file extension does not decide it.
    EXPECT_TRUE(strip.save(QString::fromStdString(path), "BMP"));
    return path;
}

TEST(LoadImageStrip, CutsWholePicturesWithMaskColourTransparent) {
    test::TempDir dir;
    struct Case {
        int stripWidth;
        int pictures;
    };
    // Only whole pictures count: 80 / 16 gives 5, 20 / 16 gives 1 with 4 columns left over, and 15
    // / 16 gives 0.
    for (const Case c : {Case{80, 5}, Case{20, 1}, Case{15, 0}}) {
        const std::string path =
            WriteStrip(dir, "IM" + std::to_string(c.stripWidth) + ".bmp", c.stripWidth, 16);
        QList<QPixmap> images;
        LoadImageStrip(images, path, 16, 16);
        ASSERT_EQ(images.size(), c.pictures) << c.stripWidth;
        for (int i = 0; i < c.pictures; ++i) {
            const QImage picture = images[i].toImage();
            ASSERT_EQ(picture.size(), QSize(16, 16));
            EXPECT_EQ(qAlpha(picture.pixel(0, 0)), 0) << "mask colour is transparent";
            // qRgb sets alpha to 255, so this comparison also proves that the pixel stayed opaque.
            EXPECT_EQ(picture.pixel(5, 5), PictureColour(i)) << c.stripWidth << " picture " << i;
            EXPECT_EQ(qAlpha(picture.pixel(15, 15)), 255);
        }
    }
}

TEST(LoadImageStrip, MissingFileEmptiesList) {
    test::TempDir dir;
    QList<QPixmap> images{QPixmap(4, 4)};
    LoadImageStrip(images, dir.file("IM1.bmp"), 16, 16);
    EXPECT_TRUE(images.isEmpty());
}

TEST(LoadImageStrip, FileThatIsNoPictureThrows) {
    test::TempDir dir;
    dir.write("IM2.bmp", "not a bitmap at all");
    QList<QPixmap> images{QPixmap(4, 4)};
    EXPECT_THROW(LoadImageStrip(images, dir.file("IM2.bmp"), 16, 16), FileError);
    EXPECT_TRUE(images.isEmpty());
}

} // namespace
} // namespace zora
