#pragma once
// How the filters join the rest of the program: the files they load at
// login, the snapshot the workers read, and the hooks through which the
// filing of downloaded mail and the send paths run the spam tests and the
// rules.

#include "filters/filter_lists.h"

#include <memory>
#include <string>

namespace zora {

// Main thread, once before any check or send: the filing and send hooks.
void InstallFilterHooks();

// Main thread, at login once "Actions.dat", "Bayes.dat" and the list
// settings are loaded: the reply memory forgotten and a snapshot published.
void LoadSpamLists();

// Main thread: the snapshot that runs starting from now on read (the send
// paths; a check takes its own as it starts).
void PublishFilterLists(std::shared_ptr<const FilterLists> lists);
// Any thread: the snapshot published last; an empty one before the first.
std::shared_ptr<const FilterLists> PublishedFilterLists();
// Any thread: the snapshot of the running check.
std::shared_ptr<const FilterLists> CheckFilterLists();

} // namespace zora
