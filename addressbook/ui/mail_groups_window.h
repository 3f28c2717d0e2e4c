#pragma once
// The mail-groups window. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm12 : public QDialog {
public:
    explicit TForm12(QWidget* parent = nullptr);
};

extern TForm12* Form12;

} // namespace zora
