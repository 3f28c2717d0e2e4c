/*
 * Cuts a picture strip into equal icons and makes the pixels of its mask colour transparent.
 */
#include "core/ui/image_strip.h"

#include "core/errors.h"

#include <QFile>
#include <QImage>

namespace zora {

void LoadImageStrip(QList<QPixmap>& images, const std::string& fileName, int width, int height) {
    images.clear();
    const QString path = QFile::decodeName(QByteArray::fromStdString(fileName));
    if (!QFile::exists(path)) return;
    QImage strip;
    if (!strip.load(path)) throw FileError("Cannot read picture '" + fileName + "'");
    if (width <= 0 || height <= 0) return;
    // The mask is read once for the whole strip; min falls back to row 0 when there is just one
    // row.
    const QRgb mask = strip.pixel(strip.width() - 1, std::min(1, strip.height() - 1));
    // A strip 100 wide with width 16 gives 6 pictures.
    const int count = strip.width() / width;
    for (int i = 0; i < count; ++i) {
        QImage picture = strip.copy(i * width, 0, width, height).convertToFormat(QImage::Format_ARGB32);
        for (int y = 0; y < picture.height(); ++y) {
            // ARGB32 stores one QRgb per pixel, so the row can be edited as an array; 0 is fully
            // transparent.
            auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
            for (int x = 0; x < picture.width(); ++x)
                if ((row[x] & RGB_MASK) == (mask & RGB_MASK)) row[x] = 0;
        }
        images.append(QPixmap::fromImage(picture));
    }
}

} // namespace zora
