/*
 * Logs in over SASL by trying one mechanism after another until the server accepts one. LoginSASL
 * narrows its entries to those the server offers, using ParseCapaReply, and hands each to
 * TryMechanism, which runs the Base64 challenge and response exchange. The state they share is the
 * client's last reply: each SendCmd replaces it, and both the next challenge and the verdict are
 * read from it.
 */
#include "maillib/sasl.h"

#include "core/ascii.h"
#include "maillib/coders/base64.h"
#include "maillib/command_connection.h"

#include <algorithm>

namespace zora {

namespace {

std::string EncodeBase64(const std::string& bytes) {
    return TIdEncoderMIME().EncodeString(bytes);
}

std::string DecodeBase64(const std::string& text) {
    TIdDecoderMIME decoder;
    std::string out = decoder.DecodeString(text);
    if (decoder.ErrorPosition() != TIdDecoder::npos)
        throw EIdSASLException("The server's SASL challenge is not Base64.");
    return out;
}

bool Holds(const std::vector<std::string>& codes, const std::string& code) {
    return std::find(codes.begin(), codes.end(), code) != codes.end();
}

// The reply text as one string, trailing blanks and line breaks removed.
std::string ChallengeText(TIdTCPConnection& client) {
    std::string text = client.LastCmdResult().TextAsString();
    while (!text.empty() && (text.back() == ' ' || text.back() == '\r' || text.back() == '\n'))
        text.pop_back();
    return text;
}

bool TryMechanism(TIdSASL& mechanism, const std::string& command, const std::vector<std::string>& okReplies,
                  const std::vector<std::string>& continueReplies, TIdTCPConnection& client) {
    client.SendCmd(command + " " + mechanism.ServiceName(), std::string());
    // A reference, not a copy: the loop below ends only because it shows the newest reply after
    // each SendCmd.
    const TIdReply& reply = client.LastCmdResult();
    // Accepted without a challenge: the mechanism is then neither started nor finished.
    if (Holds(okReplies, reply.Code())) return true;
    if (!Holds(continueReplies, reply.Code())) return false;
    client.SendCmd(EncodeBase64(mechanism.StartAuthenticate(DecodeBase64(ChallengeText(client)))),
                   std::string());
    while (Holds(continueReplies, reply.Code())) {
        const std::string answer = mechanism.ContinueAuthenticate(DecodeBase64(ChallengeText(client)));
        client.SendCmd(EncodeBase64(answer), std::string());
    }
    // The verdict is taken before FinishAuthenticate, which runs after an accepted and a refused
    // exchange alike.
    const bool success = Holds(okReplies, reply.Code());
    mechanism.FinishAuthenticate();
    return success;
}

} // namespace

bool TIdSASL::IsAuthProtocolAvailable(const StringList* offered) const {
    if (offered == nullptr) return false;
    const std::string name = ServiceName();
    return std::any_of(offered->begin(), offered->end(),
                       [&](const std::string& item) { return AsciiEqualIgnoreCase(item, name); });
}

std::string TIdSASLListEntry::DisplayName() const {
    return SASL != nullptr ? SASL->ServiceName() : "TIdSASLListEntry";
}

TIdSASLListEntry& TIdSASLEntries::Add(TIdSASL* mechanism) {
    // The reference returned points into the vector, so a later Add or RemoveByComp can invalidate
    // it.
    items_.push_back(TIdSASLListEntry{mechanism});
    return items_.back();
}

void TIdSASLEntries::RemoveByComp(const TIdSASL* mechanism) {
    std::erase_if(items_, [&](const TIdSASLListEntry& entry) { return entry.SASL == mechanism; });
}

std::optional<StringList> ParseCapaReply(const StringList* capabilities, const std::string& keyword) {
    // No list means the offer is unknown, and LoginSASL then tries every mechanism. An empty list
    // means nothing was offered, and mechanisms using the default availability check are left out.
    if (capabilities == nullptr) return std::nullopt;
    const std::string key = AsciiUpperCase(keyword);
    StringList names;
    for (const std::string& line : *capabilities) {
        const std::string upper = AsciiUpperCase(line);
        if (upper.size() <= key.size() || upper.compare(0, key.size(), key) != 0) continue;
        const char after = upper[key.size()];
        if (after != ' ' && after != '=') continue;
        // The separator stays in front: "AUTH=LOGIN PLAIN" leaves "=LOGIN PLAIN", then " LOGIN
        // PLAIN". The empty word before the first blank is skipped below, giving LOGIN and PLAIN.
        std::string rest = upper.substr(key.size());
        std::replace(rest.begin(), rest.end(), '=', ' ');
        std::size_t at = 0;
        while (at < rest.size()) {
            // The last word has no blank after it; min turns npos into the size, and the next
            // start, size + 1, ends the loop.
            const std::size_t end = std::min(rest.find(' ', at), rest.size());
            const std::string word = rest.substr(at, end - at);
            if (!word.empty() && names.IndexOf(word) < 0) names.Add(word);
            at = end + 1;
        }
    }
    return names;
}

bool TIdSASLEntries::LoginSASL(const std::string& command, const std::vector<std::string>& okReplies,
                               const std::vector<std::string>& continueReplies, TIdTCPConnection& client,
                               const StringList* capabilities, const std::string& keyword) const {
    const std::optional<StringList> offered = ParseCapaReply(capabilities, keyword);
    std::vector<TIdSASL*> candidates;
    for (auto it = items_.rbegin(); it != items_.rend(); ++it) {
        TIdSASL* mechanism = it->SASL;
        if (mechanism == nullptr) continue;
        if (offered && !mechanism->IsAuthProtocolAvailable(&*offered)) continue;
        // A mechanism entered twice is tried once, at its later position in the list, since the
        // walk runs backwards.
        if (std::find(candidates.begin(), candidates.end(), mechanism) == candidates.end())
            candidates.push_back(mechanism);
    }
    for (TIdSASL* mechanism : candidates) {
        // A refusal moves on to the next candidate, but an exception, such as a challenge that is
        // not Base64, ends the whole login.
        if (TryMechanism(*mechanism, command, okReplies, continueReplies, client)) return true;
    }
    return false;
}

} // namespace zora
