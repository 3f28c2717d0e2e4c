#pragma once
// The donation dialog. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TForm14 : public QDialog {
public:
    explicit TForm14(QWidget* parent = nullptr);
};

extern TForm14* Form14;

} // namespace zora
