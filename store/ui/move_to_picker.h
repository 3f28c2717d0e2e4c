#pragma once
// The "Move to" folder picker: a folder box and OK. OK is refused while the
// box names no known folder (language entry 707); closing it otherwise,
// by Escape or the close box, moves nothing.

#include <string>

#include <QDialog>

class QComboBox;
class QPushButton;

namespace zora {

class TForm9 : public QDialog {
public:
    explicit TForm9(QWidget* parent = nullptr);

    QComboBox* ComboBox1;
    QPushButton* BitBtn1; // "OK"

    // Fills the box with the folder list, selects its first entry and shows
    // the picker modally; the folder chosen (UTF-8), empty when cancelled.
    std::string ChooseFolder();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void BitBtn1Click();
};

extern TForm9* Form9;

} // namespace zora
