#pragma once
// The folder chooser. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm8 : public QDialog {
public:
    explicit TForm8(QWidget* parent = nullptr);
};

extern TForm8* Form8;

} // namespace zora
