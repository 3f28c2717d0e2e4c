#pragma once
// The document-properties dialog of the compose window (TForm25): a
// background picture and a background colour for the HTML mail being
// written. One dialog serves every compose window; its values stay from one
// use to the next, and the colour is kept in the settings
// (EditorBackgroundColor).

#include <cstdint>

#include <QDialog>

class QComboBox;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace zora {

// The colour of the "None" entry: no background colour at all.
constexpr std::int32_t kNoBackgroundColor = static_cast<std::int32_t>(0x80000000);

class TForm25 : public QDialog {
    Q_OBJECT
public:
    explicit TForm25(QWidget* parent = nullptr);

    QLineEdit* BgImageEdit;    // the picture's path
    QToolButton* SpeedButton1; // "..."
    QComboBox* BgColorCombo;   // standard and extended colours, "None", "Custom..."
    QPushButton* Button1;      // "Ok"
    QPushButton* Button2;      // "Cancel"

    // The colour chosen, as the settings store colours; kNoBackgroundColor for "None".
    std::int32_t ChosenColor() const;
    // Selects the colour's entry, a custom one for a colour the list lacks.
    void ShowColor(std::int32_t color);

    void SpeedButton1Click();
    void Button1Click();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ColorChosen(int index);
    int customIndex_ = -1;
};

extern TForm25* Form25;

} // namespace zora
