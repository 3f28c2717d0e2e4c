#pragma once
// The account dialog. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm28 : public QDialog {
public:
    explicit TForm28(QWidget* parent = nullptr);
};

extern TForm28* Form28;

} // namespace zora
