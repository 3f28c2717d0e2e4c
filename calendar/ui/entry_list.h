#pragma once
// The list of all calendar entries. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm20 : public QDialog {
public:
    explicit TForm20(QWidget* parent = nullptr);
};

extern TForm20* Form20;

} // namespace zora
