#pragma once
// The filter list window. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm15 : public QDialog {
public:
    explicit TForm15(QWidget* parent = nullptr);
};

extern TForm15* Form15;

} // namespace zora
