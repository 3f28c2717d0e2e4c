#pragma once
// The "Move to" folder picker. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm9 : public QDialog {
public:
    explicit TForm9(QWidget* parent = nullptr);
};

extern TForm9* Form9;

} // namespace zora
