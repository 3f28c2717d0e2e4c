#pragma once
// The search over the stored mails: every word typed must occur, ignoring
// letter case, in the header fields, the attachment names or (for the full
// search) the mail's text. The index is read under MailHeadLock; the texts
// are read after it is released, so the save threads of a running check do
// not wait for a search that reads every body.

#include "store/mail_records.h"

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

// The folder choice that searches every folder.
inline constexpr const char* AllFolders = "All";

// The text split at blanks (runs count as one), each word lowercased.
std::vector<std::string> MailSearchWords(std::string_view text);

// Whether every word occurs in the (lowercased) text.
bool HasAllWords(std::string_view lowered, const std::vector<std::string>& words);

// The mails of the folder (AllFolders for any) holding every word of
// `text`, in index order. `seen` is told the number of records looked at
// every 100 records. Takes MailHeadLock while it reads the index only.
std::vector<TMailFile> SearchMails(std::string_view text, const std::string& folder, bool fullText,
                                   const std::function<void(std::size_t)>& seen = {});

// The file the n-th mail of a save goes to: the name chosen, n, the extension
// (".eml"); a chosen name that ends in the extension has it removed first.
std::string ExportFileName(const std::string& chosen, int n, std::string_view extension);

} // namespace zora
