#pragma once
// The address-book imports as the user starts them: LDIF and vCard files,
// and the appending of imported contacts. Main thread.

#include "addressbook/contact_record.h"

#include <string>
#include <vector>

class QWidget;

namespace zora {

// Appends the contacts, asking about each taken name when `askDuplicates`
// (else a second contact of that name is kept), then refills the lists and
// the collected addresses. Tells how many were imported.
void ImportContacts(QWidget* owner, const std::vector<ContactRecord>& contacts, bool askDuplicates);

// Asks for a ".ldi" file and imports its contacts.
void ImportLdifContacts(QWidget* owner);

// The contact editor filled from a ".vcf" file and shown modally; an
// unreadable card says "Failure in vCard" and fills what was read.
void ImportVCardToEditor(const std::string& path);

} // namespace zora
