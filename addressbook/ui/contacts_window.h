#pragma once
// The contacts window. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm5 : public QDialog {
public:
    explicit TForm5(QWidget* parent = nullptr);
};

extern TForm5* Form5;

} // namespace zora
