#pragma once
// The calendar window. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm18 : public QDialog {
public:
    explicit TForm18(QWidget* parent = nullptr);
};

extern TForm18* Form18;

} // namespace zora
