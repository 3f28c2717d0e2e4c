#pragma once
// The group editor. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm11 : public QDialog {
public:
    explicit TForm11(QWidget* parent = nullptr);
};

extern TForm11* Form11;

} // namespace zora
