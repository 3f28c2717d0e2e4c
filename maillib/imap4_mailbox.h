#pragma once
// What the server reported about the selected mailbox, the messages fetched
// in bulk, and the parsers of the SELECT, LIST and EXPUNGE responses.

#include "core/string_list.h"
#include "maillib/message.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace zora {

enum class TIdMailBoxAttributes { maNoinferiors, maNoselect, maMarked, maUnmarked };
enum class TIdMailBoxState { msReadWrite, msReadOnly };

class TIdMessageItem {
public:
    TIdMessage& Msg() { return *msg_; }

private:
    std::unique_ptr<TIdMessage> msg_ = std::make_unique<TIdMessage>();
};

class TIdMessageCollection {
public:
    TIdMessageItem& Add() { return *items_.emplace_back(std::make_unique<TIdMessageItem>()); }
    std::size_t Count() const { return items_.size(); }
    TIdMessageItem& operator[](std::size_t index) { return *items_.at(index); }
    void Clear() { items_.clear(); }

private:
    std::vector<std::unique_ptr<TIdMessageItem>> items_;
};

class TIdMailBox {
public:
    TIdMailBox() { Clear(); }

    TIdMailBoxAttributes Attributes = TIdMailBoxAttributes::maNoselect;
    TIdMessageFlags ChangeableFlags = 0;
    int FirstUnseenMsg = 0;
    TIdMessageFlags Flags = 0;
    std::string Name;
    TIdMessageCollection MessageList;
    int RecentMsgs = 0;
    TIdMailBoxState State = TIdMailBoxState::msReadOnly;
    int TotalMsgs = 0;
    std::string UIDNext;
    std::string UIDValidity;
    int UnseenMsgs = 0;
    // Message numbers the server reported expunged, in the order reported.
    std::vector<int> DeletedMsgs;
    std::vector<int> SearchResult;

    void Clear();
};

// Fills mailbox from the data lines (without "* ") of a successful SELECT.
// Counts come from "n EXISTS" and "n RECENT" lines, the rest from the
// response code that opens an untagged OK line: an alert's text changes
// nothing. A count that is no number raises EIdReplyIMAP4Error.
void ParseSelectResult(TIdMailBox& mailbox, const StringList& lines,
                       const std::function<void(const std::string&)>& onAlert);
// Clears names and adds the decoded name of every LIST line; the separator
// of the last one goes into separator ('\0' for NIL).
void ParseListResult(StringList& names, char& separator, const StringList& lines);
// Empties DeletedMsgs, then records every "n EXPUNGE" line.
void ParseExpungeResult(TIdMailBox& mailbox, const StringList& lines);

// What an untagged line tells of the selected mailbox while any command
// runs: a new message count (EXISTS, RECENT) or a message gone (EXPUNGE,
// which renumbers those after it). False when it tells nothing of that.
bool ApplyMailboxUpdate(TIdMailBox& mailbox, std::string_view line);

} // namespace zora
