#pragma once
// An IMAP4 response: the untagged data lines and the completion that ends it
// (tagged, untagged or a continuation request), and the parsers of the data
// the client reads from it: the items of a line, one FETCH line taken apart,
// flag words.

#include "core/string_list.h"
#include "maillib/message.h"
#include "maillib/reply.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zora {

ZORA_ID_EXCEPTION(EIdReplyIMAP4Error, EIdReplyError);

inline const std::string IMAP_OK = "OK";
inline const std::string IMAP_NO = "NO";
inline const std::string IMAP_BAD = "BAD";
inline const std::string IMAP_PREAUTH = "PREAUTH";
inline const std::string IMAP_BYE = "BYE";
inline const std::string IMAP_CONT = "+";

class TIdReplyIMAP4 : public TIdReply {
public:
    // One of the six codes (any case), or blank.
    bool CheckIfCodeIsValid(const std::string& code) const override;
    // Every line but the last is a data line ("* ..."); the last is the
    // completion. Raises EIdReplyIMAP4Error "Unexpected: ..." for lines that
    // are neither.
    void SetFormattedReply(const StringList& lines) override;
    StringList FormattedReply() const override { return {}; }
    void Clear() override;
    [[noreturn]] void RaiseReplyError() const override;
    void Assign(const TIdReply& source) override;

    // "*" or the tag of the last line.
    std::string SequenceNumber;
    // The text of a tagged completion, then the data lines not asked for.
    StringList Extra;

    // Moves each data line whose name is not among names from Text to Extra;
    // empty data lines go.
    void KeepRequested(const std::vector<std::string>& names);
    // The text of the completion line: the tagged one's is Extra's first
    // line, an untagged one's the last line of Text.
    std::string CompletionText() const { return completion_; }

private:
    std::string completion_;
};

// A data line's name: its first word, or its second when the first is a
// number ("FETCH" for "3 FETCH (...)", "EXISTS" for "3 EXISTS").
std::string DataName(std::string_view line);

// The items of a text: bare words, quoted strings (without their quotes,
// "\"" and "\\" read as the characters they escape) and parenthesised lists
// (without their outer parentheses unless keepParentheses), separated by
// blanks.
std::vector<std::string> SplitItems(std::string_view text, bool keepParentheses = false);

// The flags named in a blank-separated list of flag words; others are ignored.
TIdMessageFlags ParseFlagWords(std::string_view words);
// The flag words of flags in the order STORE and APPEND write them; the
// recent flag is never written.
std::string FlagWords(TIdMessageFlags flags);

// One untagged FETCH line taken apart.
struct TIdIMAPLineStruct {
    bool HasStar = false;
    std::string MessageNumber;
    std::string Command;
    std::string UID;
    TIdMessageFlags Flags = 0;
    bool HasUID = false;
    bool HasFlags = false;
    // The parenthesised list was closed on this line (no literal follows).
    bool Complete = true;
    // The size of the literal announced at the end of the line; -1 for none.
    std::int64_t ByteCount = -1;
    std::string IMAPFunction;
    std::string IMAPValue;

    void Reset() { *this = TIdIMAPLineStruct(); }
};

// Fills the line structure from line; true when its command is the expected
// one (any when empty) and, with expected items, one of them was found.
bool ParseLastCmdResult(TIdIMAPLineStruct& into, std::string_view line, std::string_view expectedCommand,
                        const std::vector<std::string>& expectedItems);
// The rest of a FETCH line after a literal: takes its UID and FLAGS.
void ParseLastCmdResultButAppendInfo(TIdIMAPLineStruct& into, std::string_view line);

} // namespace zora
