#include "addressbook/ui/im_contacts.h"

namespace zora {

TIMContacts* IMContacts = nullptr;

TIMContacts::TIMContacts(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("IMContacts"));
    setWindowTitle(QStringLiteral("Import contacts"));
}

} // namespace zora
