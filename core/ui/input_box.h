#pragma once
// The input box: a small modal dialog built at run time that asks for one
// line of text, laid out in dialog units of its font.

#include <QSize>
#include <QString>

class QFontMetrics;

namespace zora {

// The dialog units of a font: the average width of the letters "A" to "Z"
// and "a" to "z" (whole pixels) and their height.
QSize GetAverageCharSize(const QFontMetrics& metrics);

// Shows the dialog with the prompt, the text in an edit field (at most 255
// characters, all selected) and the two buttons. True when closed with the
// OK button (or Enter); only then is the text set to the field's content.
// The close box and Escape count as Cancel.
bool RunInputDialog(const QString& caption, const QString& prompt, const QString& cancelCaption,
                    const QString& okCaption, QString& text);

// RunInputDialog with the buttons "Ok" and "Cancel" and the default text put
// into the field.
bool InputQueryBox(const QString& caption, const QString& prompt, const QString& defaultText, QString& value);

} // namespace zora
