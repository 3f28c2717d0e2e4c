// Mail retrieved from dovecot over POP3 and filed: what the sender wrote is
// what the stored mail holds.
#include "maillib/message.h"
#include "maillib/pop3_client.h"
#include "store/body_store.h"
#include "store/message_index.h"
#include "store/stored_message.h"
#include "tests/maillib/peer_client.h"
#include "tests/support/peers.h"
#include "tests/transfer/filing_fixture.h"

#include <sstream>

#include <gtest/gtest.h>

namespace zora {
namespace {

class FilingPeerTest : public test::FilingTest {};

TEST_F(FilingPeerTest, LinesOfDotsSurviveTheServerAndTheFiling) {
    // The test has a mail user of its own, so the mailbox holds just the one message delivered
    // below.
    const test::MailUser user = test::NewMailUser("filing-dots");
    test::DeliverMessage(user.maildir,
                         "From: a@example.org\r\nSubject: dots\r\nMessage-ID: <dots@example.org>\r\n\r\n"
                         ".\r\n..\r\n...x\r\n.x\r\nend\r\n");
    TIdPOP3 pop3;
    test::PointAtPeer(pop3, "POP3_PORT", utNoTLSSupport);
    pop3.Username = user.name;
    pop3.Password = user.password;
    pop3.Connect();
    ASSERT_EQ(pop3.CheckMessages(), 1);
    std::ostringstream raw;
    ASSERT_TRUE(pop3.RetrieveRaw(1, raw));
    // The session is closed before filing, which works from the retrieved text alone.
    pop3.Disconnect();

    const TMailFile filed = FileOne(raw.str());
    TIdMessage stored;
    ParseStoredMessage(filed, stored);
    const std::vector<std::string> body(stored.Body.begin(), stored.Body.end());
    // POP3 doubles a leading dot on the way, so ".." travels as "..." and must be reduced by
    // exactly one. One removal too many or too few, in the client or in the store, would change
    // the number of dots, and a lone dot taken for the end would cut off the rest.
    EXPECT_EQ(body, (std::vector<std::string>{".", "..", "...x", ".x", "end"}));
    EXPECT_EQ(stored.MsgId(), "<dots@example.org>");
}

} // namespace
} // namespace zora
