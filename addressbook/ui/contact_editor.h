#pragma once
// The contact editor. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm22 : public QDialog {
public:
    explicit TForm22(QWidget* parent = nullptr);
};

extern TForm22* Form22;

} // namespace zora
