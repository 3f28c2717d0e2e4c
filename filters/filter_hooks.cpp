/*
 * Connects the spam test and the filter rules to the receiving and sending of mail through hooks
 * set once by InstallFilterHooks. The lists are passed around as constant snapshots behind two
 * shared pointers: one for the running check, one for sends and other runs. A run fetches its
 * pointer once and keeps that snapshot to its end, even when a newer one is published meanwhile.
 */
#include "filters/filter_hooks.h"

#include "core/address_helpers.h"
#include "core/core_globals.h"
#include "core/day_count.h"
#include "core/list_settings.h"
#include "filters/filter_rules.h"
#include "filters/spam_test.h"
#include "filters/template_reply.h"
#include "transfer/incoming_filters.h"
#include "transfer/outgoing_filters.h"
#include "transfer/pending_replies.h"

#include <mutex>

namespace zora {

namespace {

// Guards the two pointers below, not the lists behind them: these are constant and can be read
// without the lock.
std::mutex listsMutex;
std::shared_ptr<const FilterLists> published;
std::shared_ptr<const FilterLists> checkLists;

// Under listsMutex: the first of the two that is set, else an empty snapshot.
std::shared_ptr<const FilterLists> FirstSet(const std::shared_ptr<const FilterLists>& a,
                                            const std::shared_ptr<const FilterLists>& b) {
    if (a) return a;
    if (b) return b;
    static const auto empty = std::make_shared<const FilterLists>();
    return empty;
}

void TakeCheckLists() {
    // Taken before the lock, because copying the lists and the word model takes far longer than
    // exchanging two pointers.
    std::shared_ptr<const FilterLists> lists = TakeFilterLists();
    // The filing reads the black list while it chooses a mail's folder.
    BlackListSnapshot = lists->BlackList;
    SpamWordList = lists->SpamWords;
    const std::lock_guard lock(listsMutex);
    // Check and sends start from the same snapshot here; a later PublishFilterLists replaces
    // published alone, so the running check keeps its lists.
    checkLists = lists;
    published = std::move(lists);
}

void FilterIncomingMail(IncomingFilterMail& mail) {
    const std::shared_ptr<const FilterLists> lists = CheckFilterLists();
    const std::string text = mail.TextLines.Text();
    // The spam judgement comes before the rules, which then work on the same record.
    JudgeSpam(*lists, mail.Record, mail.Account, text, FilingBayesText(mail.Record, text),
              SpamJudge::SaveThread);
    const bool allowReply = AutoReplyAllowed(mail.Headers, mail.Record.From, lists->OwnAddresses);
    const auto reply = [&lists](const TMailFile& m, const FilterRule& rule, const TMailAccount& account,
                                bool defer) {
        // The claim is made before the reply is sent and is tied to sender, rule and day; when it
        // is refused, no reply goes out.
        if (!ClaimDailyReply(ExtractAddress(m.From), rule.Key, static_cast<long>(NowDayCount()))) return;
        RunReplyAction(*lists, m, rule, account, defer);
    };
    // A new mail starts as unread; the rules may change this, and the result is handed back in
    // mail.Read.
    bool read = false;
    const FilterRunFlags flags = ApplyFilterRules(*lists, mail.TextLines, mail.Record, mail.Account,
                                                  allowReply, false, read, true, false, reply);
    mail.Read = read;
    mail.DeleteOnServer = flags.DeleteOnServer;
}

bool FilterSentMail(const std::string& text, TMailFile& record, const TMailAccount& account) {
    // The published snapshot: a send of many copies copies no word model.
    const std::shared_ptr<const FilterLists> lists = PublishedFilterLists();
    StringList lines;
    lines.SetText(text);
    // Unlike for incoming mail, replies are allowed without a daily claim and are passed on as
    // deferred.
    const auto reply = [&lists](const TMailFile& m, const FilterRule& rule, const TMailAccount& a,
                                bool defer) { RunReplyAction(*lists, m, rule, a, defer); };
    // A sent mail counts as read for the rules; what they make of this flag is not passed on.
    bool read = true;
    return ApplyFilterRules(*lists, lines, record, account, true, true, read, false, false, reply)
        .CheckMailAfter;
}

} // namespace

void InstallFilterHooks() {
    SetIncomingFilterRules(FilterIncomingMail, TakeCheckLists);
    SetOutgoingFilterRules(FilterSentMail);
    SetTemplateReplySender([](const THMRecord& reply) {
        // The templates are looked up when a reply is sent, so it uses the snapshot published by
        // then, not that of the installation.
        return SendTemplateReply(reply.Mail, reply.TemplateName, reply.MailAccount,
                                 PublishedFilterLists()->Templates);
    });
}

void LoadSpamLists() {
    ForgetDailyReplies();
    PublishFilterLists(TakeFilterLists());
}

void PublishFilterLists(std::shared_ptr<const FilterLists> lists) {
    const std::lock_guard lock(listsMutex);
    published = std::move(lists);
}

std::shared_ptr<const FilterLists> PublishedFilterLists() {
    const std::lock_guard lock(listsMutex);
    return FirstSet(published, nullptr);
}

std::shared_ptr<const FilterLists> CheckFilterLists() {
    const std::lock_guard lock(listsMutex);
    // Before the first check the published snapshot stands in, and before that an empty one.
    return FirstSet(checkLists, published);
}

} // namespace zora
