#pragma once
// The formatting toolbar's pictures, drawn where the desktop's icon theme
// has none of its own.

#include <QIcon>

namespace zora {

enum class FormatIcon { Undo, Redo, AlignLeft, AlignCenter, AlignRight, TextColor, Picture, Page, Link };

QIcon DrawnFormatIcon(FormatIcon icon);

} // namespace zora
