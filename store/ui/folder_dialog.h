#pragma once
// The folder dialog: a new folder and the properties of a folder. So far a shell: its controls come with the
// window itself.

#include <QDialog>

namespace zora {

class TForm7 : public QDialog {
public:
    explicit TForm7(QWidget* parent = nullptr);
};

extern TForm7* Form7;

} // namespace zora
