#pragma once
// The password prompt of a mail check. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm6 : public QDialog {
public:
    explicit TForm6(QWidget* parent = nullptr);
};

extern TForm6* Form6;

} // namespace zora
