#pragma once
// Pictures cut from a horizontal strip, as the toolbar and the lists load
// their icons from the bitmap strips of the program folder.

#include <string>

#include <QList>
#include <QPixmap>

namespace zora {

// Empties the list, then fills it with the pictures of the strip in the file,
// each width x height, left to right; columns left over at the right end are
// not used. Pixels of the strip's mask colour (the pixel at the last column of
// the second row) are transparent. A missing file leaves the list empty; a
// file that is not a picture throws FileError.
void LoadImageStrip(QList<QPixmap>& images, const std::string& fileName, int width, int height);

} // namespace zora
