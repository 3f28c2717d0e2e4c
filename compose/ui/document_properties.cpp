/*
 * Builds a small modal-style dialog for a mail's background and stores the chosen colour in the
 * settings. The combo's item data carries the state: an RGB value for a colour, or a negative
 * marker for the two entries that are not colours. ShowColor turns a stored colour into a
 * selection and ChosenColor turns the selection back. The settings change only on Ok; Cancel and
 * Escape leave them as they were.
 */
#include "compose/ui/document_properties.h"

#include "core/colors.h"
#include "core/settings_store.h"
#include "core/ui/color_swatches.h"
#include "core/ui/modal_windows.h"
#include "core/ui/named_widgets.h"
#include "core/ui/settings_saving.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>

namespace zora {

TForm25* Form25 = nullptr;

TForm25::TForm25(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("Form25"));
    setWindowTitle(QStringLiteral("Document properties"));
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(20, 20, 20, 20);
    grid->addWidget(Named(new QLabel(QStringLiteral("Background Image"), this), "Label2"), 0, 0);
    BgImageEdit = Named(new QLineEdit(this), "BgImageEdit");
    BgImageEdit->setMinimumWidth(260);
    SpeedButton1 = Named(new QToolButton(this), "SpeedButton1");
    SpeedButton1->setText(QStringLiteral("..."));
    auto* picture = new QHBoxLayout;
    picture->addWidget(BgImageEdit);
    picture->addWidget(SpeedButton1);
    grid->addLayout(picture, 0, 1);
    grid->addWidget(Named(new QLabel(QStringLiteral("Background Color"), this), "Label1"), 1, 0);
    BgColorCombo = Named(new QComboBox(this), "BgColorCombo");
    for (const NamedColor& c : StandardColors())
        BgColorCombo->addItem(ColorSwatch(c.rgb), QString::fromLatin1(c.name), c.rgb);
    // The markers are negative so that no RGB value, 0 to 0xFFFFFF, can equal them.
    BgColorCombo->addItem(QStringLiteral("None"), -1);
    BgColorCombo->addItem(QStringLiteral("Custom..."), -2);
    grid->addWidget(BgColorCombo, 1, 1);
    Button1 = Named(new QPushButton(QStringLiteral("Ok"), this), "Button1");
    Button2 = Named(new QPushButton(QStringLiteral("Cancel"), this), "Button2");
    Button1->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addWidget(Button2);
    grid->addLayout(buttons, 2, 0, 1, 2);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm25::SpeedButton1Click);
    connect(Button1, &QPushButton::clicked, this, &TForm25::Button1Click);
    connect(Button2, &QPushButton::clicked, this, &QDialog::reject); // Escape rejects as well
    // The activated signal comes from the user's choice only, so the setCurrentIndex calls in
    // ShowColor do not lead back into ColorChosen.
    connect(BgColorCombo, &QComboBox::activated, this, &TForm25::ColorChosen);
    // Must follow the filling of the combo, as ShowColor looks its entries up.
    ShowColor(CurrentSettings()->EditorBackgroundColor);
}

std::int32_t TForm25::ChosenColor() const {
    const int rgb = BgColorCombo->currentData().toInt();
    if (rgb < 0) return kNoBackgroundColor;
    return ColorFromRgb(rgb);
}

void TForm25::ShowColor(std::int32_t color) {
    if (IsSystemColor(color)) {
        BgColorCombo->setCurrentIndex(BgColorCombo->findData(-1));
        return;
    }
    const int rgb = RgbOfColor(color);
    int index = BgColorCombo->findData(rgb);
    // A custom colour chosen twice in a row is found here and not inserted again.
    if (index < 0) {
        // A colour of its own: one entry before "None", replaced by the next.
        if (customIndex_ >= 0) BgColorCombo->removeItem(customIndex_);
        // Looked up after the removal, which shifts "None" up. If "None" is at 16, the new entry
        // takes 16 and "None" moves to 17; next time the removal brings it back to 16 first.
        customIndex_ = BgColorCombo->findData(-1);
        BgColorCombo->insertItem(customIndex_, ColorSwatch(rgb),
                                 QColor::fromRgb(static_cast<QRgb>(rgb)).name(), rgb);
        index = customIndex_;
    }
    BgColorCombo->setCurrentIndex(index);
}

void TForm25::ColorChosen(int index) {
    // Only "Custom..." needs work; other entries are already selected.
    if (BgColorCombo->itemData(index).toInt() != -2) return;
    const std::int32_t before = CurrentSettings()->EditorBackgroundColor;
    const QColor initial = IsSystemColor(before) ? QColor(Qt::white) : QColor::fromRgb(RgbOfColor(before));
    const std::optional<QColor> color = Modal().ChooseColor(this, initial);
    // rgb() has alpha in its top byte: opaque red is 0xFFFF0000, negative as a signed number, and
    // the mask leaves 0xFF0000. After a cancelled picker the stored colour is shown, so
    // "Custom..." does not stay selected.
    ShowColor(color ? ColorFromRgb(static_cast<std::int32_t>(color->rgb() & 0xFFFFFF)) : before);
}

void TForm25::SpeedButton1Click() {
    const std::optional<QString> file = Modal().ChooseOpenFile(
        this, QStringLiteral("Background Image"), QStringLiteral("Alle (*.gif *.jpg *.jpeg *.png)"));
    if (file) BgImageEdit->setText(*file);
}

void TForm25::Button1Click() {
    const std::int32_t color = ChosenColor();
    ChangeSettings([color](Settings& s) { s.EditorBackgroundColor = color; });
    SaveSettingsOrShowError();
    accept();
}

void TForm25::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    adjustSize();
}

} // namespace zora
