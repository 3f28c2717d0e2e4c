#include "core/language_texts.h"
#include "core/message_tables.h"
#include "core/ui/answered_modal_windows.h"
#include "maillib/message.h"
#include "store/ui/attachment_save_box.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(AttachmentSaveBox, TellsTheUserInAnInformationBox) {
    test::TempDir dir;
    BuildMessageTable();
    const std::string savedCaption = InfoCaption;
    InfoCaption = "Information";
    auto* answers = new AnsweredModalWindows;
    auto previous = SetModalWindows(std::unique_ptr<ModalWindows>(answers));

    dir.write("content", "x");
    dir.write("not-a-folder", "x");
    TIdMessage message;
    TIdAttachmentFile& part = message.MessageParts.Add<TIdAttachmentFile>(dir.file("content"));
    part.FileName = "a.pdf";
    AttachmentSaveBox box(nullptr);
    EXPECT_EQ(SaveAttachmentPart(part, dir.file("not-a-folder/"), false, box), "");

    ASSERT_EQ(answers->Requests().size(), 1u);
    EXPECT_EQ(answers->Requests()[0].caption, "Information");
    EXPECT_EQ(answers->Requests()[0].text.toStdString(), "Could not save " + dir.file("not-a-folder/0.pdf"));
    SetModalWindows(std::move(previous));
    InfoCaption = savedCaption;
}

} // namespace
} // namespace zora
