#pragma once
// The contact picker. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm4 : public QDialog {
public:
    explicit TForm4(QWidget* parent = nullptr);
};

extern TForm4* Form4;

} // namespace zora
