#pragma once
// The statistics window. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm16 : public QDialog {
public:
    explicit TForm16(QWidget* parent = nullptr);
};

extern TForm16* Form16;

} // namespace zora
