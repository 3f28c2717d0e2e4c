#pragma once
// The filter rule editor. So far a shell: its controls come with the window itself.

#include <QDialog>

class QComboBox;

namespace zora {

class TForm24 : public QDialog {
public:
    explicit TForm24(QWidget* parent = nullptr);

    // The rule's account, refilled with the account names; none until the
    // editor's controls are built.
    QComboBox* ComboBox6 = nullptr;
};

extern TForm24* Form24;

} // namespace zora
