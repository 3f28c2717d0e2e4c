/*
 * Makes the controls of the options pages and ties each to one member of Settings through a
 * pointer to member. Data flows two ways: a function given to form.Bind reads CurrentSettings and
 * shows the value with the control's signals blocked, and the control's signal writes the user's
 * value through form.Change. Controls are created without a parent and get one through the layout
 * they are added to. The slots hold the form by reference, so it must outlive the controls.
 */
#include "core/ui/options_controls.h"

#include "core/number_text.h"
#include "core/ui/color_swatches.h"
#include "core/ui/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QToolButton>

namespace zora {

namespace {

QString Q(const std::string& s) {
    return QString::fromStdString(s);
}

// Pairs the show function with one that copies this single field from the shown settings into s
// and leaves the other fields of s alone. Field is a pointer to member, so one template serves
// bool, int and string settings.
template <typename Field>
TForm2::Binding Restoring(Field field, std::function<void()> show) {
    return {std::move(show), [field](Settings& s, const Settings& shown) { s.*field = shown.*field; }};
}

} // namespace

QLabel* Heading(QBoxLayout* layout, const char* name, const char* text) {
    QLabel* label = TextLabel(layout, name, text);
    // The label's font is changed as a copy and set back, so family and size stay as they were.
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

QLabel* TextLabel(QBoxLayout* layout, const char* name, const char* text) {
    auto* label = new QLabel(QString::fromUtf8(text));
    label->setObjectName(QString::fromLatin1(name));
    // Beside a field a label keeps to one line; a line of its own wraps at the page's width.
    label->setWordWrap(qobject_cast<QHBoxLayout*>(layout) == nullptr);
    layout->addWidget(label);
    return label;
}

// The parent layout takes ownership of the row. Labels put into the returned row do not wrap,
// since TextLabel tests for a horizontal layout.
QHBoxLayout* Row(QBoxLayout* layout) {
    auto* row = new QHBoxLayout;
    layout->addLayout(row);
    return row;
}

QPushButton* Button(QBoxLayout* layout, const char* name, const char* text, Action click) {
    auto* button = new QPushButton(QString::fromUtf8(text));
    button->setObjectName(QString::fromLatin1(name));
    layout->addWidget(button);
    // An empty Action gives a button without a handler. The button is also the connection's
    // context, so the connection ends with it.
    if (click) QObject::connect(button, &QPushButton::clicked, button, [click] { click(); });
    return button;
}

QCheckBox* Check(TForm2& form, QBoxLayout* layout, const char* name, const char* text, bool Settings::*field,
                 Action clicked) {
    auto* box = new QCheckBox(QString::fromUtf8(text));
    box->setObjectName(QString::fromLatin1(name));
    layout->addWidget(box);
    form.Bind(Restoring(field, [box, field] {
        // Without the blocker, showing a stored value would emit toggled and write it back as if
        // the user had changed it. The other makers block signals for the same reason.
        const QSignalBlocker quiet(box);
        box->setChecked(CurrentSettings().get()->*field);
    }));
    QObject::connect(box, &QCheckBox::toggled, box, [&form, field, clicked](bool on) {
        // The store is changed first, so that the extra action already sees the new value.
        form.Change([&](Settings& s) { s.*field = on; });
        if (clicked) clicked();
    });
    return box;
}

QLineEdit* NumberField(TForm2& form, QBoxLayout* layout, const char* name, std::string Settings::*field,
                       bool fraction) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    edit->setMaximumWidth(90);
    // With fraction the field takes "12", "12,5" and ".5", otherwise digits only. Empty text
    // passes both patterns, so that the user can clear the field while typing.
    const QRegularExpression digits(fraction ? QStringLiteral("[0-9]*([.,][0-9]*)?")
                                             : QStringLiteral("[0-9]*"));
    edit->setValidator(new QRegularExpressionValidator(digits, edit));
    layout->addWidget(edit);
    form.Bind(Restoring(field, [edit, field] {
        const QSignalBlocker quiet(edit);
        edit->setText(Q(CurrentSettings().get()->*field));
    }));
    // textEdited is emitted for typing only, not for setText. A typed "12,5" is stored as "12.5",
    // and that form is shown the next time.
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&form, field](const QString& text) {
        std::string value = text.toStdString();
        for (char& c : value)
            if (c == ',') c = '.';
        // An empty field or a lone point is no number yet: the store keeps the last one.
        if (ParseDecimal(value)) form.Change([&](Settings& s) { s.*field = value; });
    });
    return edit;
}

QLineEdit* TextField(TForm2& form, QBoxLayout* layout, const char* name, std::string Settings::*field) {
    auto* edit = new QLineEdit;
    edit->setObjectName(QString::fromLatin1(name));
    layout->addWidget(edit);
    form.Bind(Restoring(field, [edit, field] {
        const QSignalBlocker quiet(edit);
        edit->setText(Q(CurrentSettings().get()->*field));
    }));
    QObject::connect(edit, &QLineEdit::textEdited, edit, [&form, field](const QString& text) {
        // Every keystroke is stored, and empty text too, unlike in NumberField.
        form.Change([&](Settings& s) { s.*field = text.toStdString(); });
    });
    return edit;
}

QSpinBox* Spin(TForm2& form, QBoxLayout* layout, const char* name, int Settings::*field, int min, int max) {
    auto* spin = new QSpinBox;
    spin->setObjectName(QString::fromLatin1(name));
    // A stored value outside the range is shown as the nearest limit: with 0 to 10 a stored 50
    // appears as 10. As signals are blocked then, the store keeps 50 until the user changes the
    // field.
    spin->setRange(min, max);
    layout->addWidget(spin);
    form.Bind(Restoring(field, [spin, field] {
        const QSignalBlocker quiet(spin);
        spin->setValue(CurrentSettings().get()->*field);
    }));
    QObject::connect(spin, &QSpinBox::valueChanged, spin,
                     [&form, field](int value) { form.Change([&](Settings& s) { s.*field = value; }); });
    return spin;
}

// The stored number is the index of the chosen item, so reordering the items changes the meaning
// of saved settings.
RadioGroup* Radio(TForm2& form, QBoxLayout* layout, const char* name, const char* title,
                  const QStringList& items, int Settings::*field, int columns) {
    auto* group = new RadioGroup(QString::fromUtf8(title), columns);
    group->setObjectName(QString::fromLatin1(name));
    group->SetItems(items);
    layout->addWidget(group);
    form.Bind(Restoring(field, [group, field] {
        const QSignalBlocker quiet(group);
        group->SetItemIndex(CurrentSettings().get()->*field);
    }));
    QObject::connect(group, &RadioGroup::Clicked, group, [&form, field](int index) {
        // A negative index means that no item is chosen and is not stored.
        if (index >= 0) form.Change([&](Settings& s) { s.*field = index; });
    });
    return group;
}

QComboBox* ColorBox(TForm2& form, QBoxLayout* layout, const char* name, std::int32_t Settings::*field) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    // The item data holds the colour in the form the settings use, so that findData can compare it
    // directly with the stored value.
    for (const NamedColor& c : StandardColors())
        box->addItem(ColorSwatch(c.rgb), QString::fromLatin1(c.name), ColorFromRgb(c.rgb));
    layout->addWidget(box);
    form.Bind(Restoring(field, [box, field] {
        const QSignalBlocker quiet(box);
        const std::int32_t color = CurrentSettings().get()->*field;
        int index = box->findData(color);
        if (index < 0) {
            // A colour of no name (or a system colour) is shown as it is stored.
            const std::int32_t rgb = IsSystemColor(color) ? 0x808080 : RgbOfColor(color);
            // The text is six hex digits padded with zeros: 0x0000FF gives "#0000FF". A system
            // colour gets a grey swatch, but its data stays the stored value, so picking it again
            // writes the same colour. The added item remains, and the next showing finds it by its
            // data.
            box->addItem(ColorSwatch(rgb), QStringLiteral("#%1").arg(rgb, 6, 16, QLatin1Char('0')).toUpper(),
                         color);
            index = box->count() - 1;
        }
        box->setCurrentIndex(index);
    }));
    // activated comes only from a choice by the user, so neither filling the box nor setting its
    // index writes to the store.
    QObject::connect(box, &QComboBox::activated, box, [&form, box, field](int index) {
        const std::int32_t color = box->itemData(index).toInt();
        form.Change([&](Settings& s) { s.*field = color; });
    });
    return box;
}

QSlider* Track(TForm2& form, QBoxLayout* layout, const char* name, int Settings::*field, int min, int max) {
    auto* slider = new QSlider(Qt::Horizontal);
    slider->setObjectName(QString::fromLatin1(name));
    slider->setRange(min, max);
    layout->addWidget(slider);
    form.Bind(Restoring(field, [slider, field] {
        const QSignalBlocker quiet(slider);
        slider->setValue(CurrentSettings().get()->*field);
    }));
    // A slider reports its value while it is dragged, so form.Change runs for each step on the way
    // and not just at the end.
    QObject::connect(slider, &QSlider::valueChanged, slider,
                     [&form, field](int value) { form.Change([&](Settings& s) { s.*field = value; }); });
    return slider;
}

QToolButton* StyleToggle(TForm2& form, QBoxLayout* layout, const char* name, bool Settings::*field) {
    auto* button = new QToolButton;
    button->setObjectName(QString::fromLatin1(name));
    button->setCheckable(true);
    button->setAutoRaise(true);
    layout->addWidget(button);
    form.Bind(Restoring(field, [button, field] {
        const QSignalBlocker quiet(button);
        button->setChecked(CurrentSettings().get()->*field);
    }));
    QObject::connect(button, &QToolButton::toggled, button, [&form, field](bool on) {
        form.Change([&](Settings& s) { s.*field = on; });
        // Comes after the change, so that the message list is redrawn with the new style. Showing
        // a stored value does not repaint, because toggled is blocked then.
        Actions().RepaintMessageList();
    });
    return button;
}

// The box is returned without items, and the caller fills it. Adding the first item to an empty
// box makes it current and emits currentTextChanged, so the caller must block signals while
// filling or that item is written to the store.
QComboBox* TextChoice(TForm2& form, QBoxLayout* layout, const char* name, std::string Settings::*field,
                      bool editable) {
    auto* box = new QComboBox;
    box->setObjectName(QString::fromLatin1(name));
    box->setEditable(editable);
    layout->addWidget(box);
    form.Bind(Restoring(field, [box, field] {
        const QSignalBlocker quiet(box);
        const QString text = Q(CurrentSettings().get()->*field);
        const int index = box->findText(text);
        // A name the list lacks is not selected (a font no longer installed).
        if (index >= 0 || !box->isEditable())
            box->setCurrentIndex(index);
        else
            box->setEditText(text);
    }));
    // In an editable box this signal comes with each typed character, so partly typed names are
    // stored as well.
    QObject::connect(box, &QComboBox::currentTextChanged, box, [&form, field](const QString& text) {
        form.Change([&](Settings& s) { s.*field = text.toStdString(); });
    });
    return box;
}

} // namespace zora
