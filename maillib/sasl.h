#pragma once
// The SASL login framework: an ordered collection of mechanisms, the parser
// of the mechanisms a server offers, and the challenge/response loop.

#include "core/string_list.h"
#include "maillib/id_exception.h"

#include <optional>
#include <string>
#include <vector>

namespace zora {

class TIdTCPConnection;

ZORA_ID_EXCEPTION(EIdSASLException, EIdException);
ZORA_ID_EXCEPTION(EIdSASLMechNeeded, EIdSASLException);

// One mechanism. Challenges and responses are the decoded bytes; the
// framework does the Base64.
class TIdSASL {
public:
    virtual ~TIdSASL() = default;
    virtual std::string StartAuthenticate(const std::string& challenge) = 0;
    virtual std::string ContinueAuthenticate(const std::string& lastResponse) { return {}; }
    virtual void FinishAuthenticate() {}
    // The offered list holds ServiceName(), without regard to case.
    virtual bool IsAuthProtocolAvailable(const StringList* offered) const;
    virtual std::string ServiceName() const { return {}; }
};

struct TIdSASLListEntry {
    TIdSASL* SASL = nullptr; // not owned
    std::string DisplayName() const;
};

class TIdSASLEntries {
public:
    TIdSASLListEntry& Add(TIdSASL* mechanism = nullptr);
    std::size_t Count() const { return items_.size(); }
    TIdSASLListEntry& operator[](std::size_t index) { return items_.at(index); }
    const TIdSASLListEntry& operator[](std::size_t index) const { return items_.at(index); }
    // Drops every entry that refers to mechanism; call it before the
    // mechanism goes.
    void RemoveByComp(const TIdSASL* mechanism);

    // Tries the mechanisms the server offers, last entry first; true at the
    // first that succeeds. Sends nothing when none is a candidate.
    bool LoginSASL(const std::string& command, const std::vector<std::string>& okReplies,
                   const std::vector<std::string>& continueReplies, TIdTCPConnection& client,
                   const StringList* capabilities, const std::string& keyword = "AUTH") const;

private:
    std::vector<TIdSASLListEntry> items_;
};

// The mechanism names that capability lines beginning with the keyword and a
// blank or "=" offer, upper-cased, each once; nothing without a list.
std::optional<StringList> ParseCapaReply(const StringList* capabilities, const std::string& keyword = "AUTH");

} // namespace zora
