#pragma once
// The kinds of control the options pages are made of, each bound to one
// setting of the store: it shows the setting, and a change by the user
// stores it at once and puts it into effect.

#include "core/ui/options_dialog.h"

#include <cstdint>
#include <functional>

#include <QStringList>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;

namespace zora {

using Action = std::function<void()>;

// A bold line that opens a group of options.
QLabel* Heading(QBoxLayout* layout, const char* name, const char* text);
QLabel* TextLabel(QBoxLayout* layout, const char* name, const char* text);
QHBoxLayout* Row(QBoxLayout* layout);
QPushButton* Button(QBoxLayout* layout, const char* name, const char* text, Action click);

QCheckBox* Check(TForm2& form, QBoxLayout* layout, const char* name, const char* text, bool Settings::*field,
                 Action clicked = {});
// A field that takes digits only (and one decimal point when `fraction`);
// the store takes its text while it is a number.
QLineEdit* NumberField(TForm2& form, QBoxLayout* layout, const char* name, std::string Settings::*field,
                       bool fraction = false);
QLineEdit* TextField(TForm2& form, QBoxLayout* layout, const char* name, std::string Settings::*field);
QSpinBox* Spin(TForm2& form, QBoxLayout* layout, const char* name, int Settings::*field, int min, int max);
RadioGroup* Radio(TForm2& form, QBoxLayout* layout, const char* name, const char* title,
                  const QStringList& items, int Settings::*field, int columns = 1);
// A drop-down list of the standard colours (and the stored one when it is none of them).
QComboBox* ColorBox(TForm2& form, QBoxLayout* layout, const char* name, std::int32_t Settings::*field);
QSlider* Track(TForm2& form, QBoxLayout* layout, const char* name, int Settings::*field, int min, int max);
// A toggle of the message list's look: on while pressed in.
QToolButton* StyleToggle(TForm2& form, QBoxLayout* layout, const char* name, bool Settings::*field);
// A drop-down list of texts whose chosen text is the setting.
QComboBox* TextChoice(TForm2& form, QBoxLayout* layout, const char* name, std::string Settings::*field,
                      bool editable);

} // namespace zora
