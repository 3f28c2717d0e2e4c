#pragma once
// The calendar entry editor. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm19 : public QDialog {
public:
    explicit TForm19(QWidget* parent = nullptr);
};

extern TForm19* Form19;

} // namespace zora
