#pragma once
// The CSV contact import. So far a shell: its controls come with the window itself.

#include <QDialog>

namespace zora {

class TIMContacts : public QDialog {
public:
    explicit TIMContacts(QWidget* parent = nullptr);
};

extern TIMContacts* IMContacts;

} // namespace zora
