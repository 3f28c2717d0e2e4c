#include "platform/ui/file_type_icon.h"

#include <gtest/gtest.h>

namespace zora {
namespace {

TEST(FileTypeIcon, OneIconPerExtensionWhateverItsCase) {
    const QIcon upper = FileTypeIcon(QStringLiteral("REPORT.PDF"));
    EXPECT_FALSE(upper.isNull());
    EXPECT_EQ(FileTypeIcon(QStringLiteral("other.pdf")).cacheKey(), upper.cacheKey());
    EXPECT_EQ(FileTypeIcon(QStringLiteral("/no/such/folder/x.Pdf")).cacheKey(), upper.cacheKey());
    EXPECT_FALSE(FileTypeIcon(QStringLiteral("no extension")).isNull());
}

} // namespace
} // namespace zora
