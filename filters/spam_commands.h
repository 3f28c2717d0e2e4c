#pragma once
// The main window's commands that train the word model or run the filter
// rules by hand: "Spam" and "Ham" on the selected rows, the spam button
// (moves the rows to their accounts' spam folder, or back to the incoming
// folder in a spam folder, and trains the model), "Filter" on the selected
// rows and ApplyFiltersToFolder for one folder. Main thread.

#include "store/store_window.h"

#include <functional>
#include <string>
#include <vector>

namespace zora {

// The rows' mails trained as spam or ham; "Bayes.dat" is saved afterwards.
// A row without its record is skipped. Throws FileError when the model
// cannot be saved.
void TrainRows(const std::vector<MessageRowFields>& rows, bool spam);

// The spam button on the StoreWindow's selected rows. hamMode: the shown
// folder is a spam folder, so the mails go back to the incoming folders and
// are trained as ham.
void SpamButtonClick(bool hamMode);

// The manual filter run over the rows' mails or over every mail of the
// folder: the spam decision, then the rules of kind 4; the changed records
// and the unread marks written back, the index saved, then `refresh` (the
// folder tree rebuilt and the message list filled) when given.
void ApplyFiltersToRows(const std::vector<MessageRowFields>& rows, const std::function<void()>& refresh = {});
void ApplyFiltersToFolder(const std::string& folder, const std::function<void()>& refresh = {});

} // namespace zora
