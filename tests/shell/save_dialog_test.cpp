/*
 * Checks which downloads are offered to the user for saving and which file name is proposed. Both
 * are plain functions of their arguments, so no dialog opens.
 */
#include "web/save_dialog.h"

#include <gtest/gtest.h>

namespace tavrel::shell {
namespace {

// A download's URL, whether it is a request to save the page, and whether it should be offered.
struct OfferCase {
    const char* url;
    bool save_page;
    bool offered;
};

class OfferedFile : public testing::TestWithParam<OfferCase> {};

TEST_P(OfferedFile, OnlyTheAppsOwnBlobs) {
    EXPECT_EQ(is_offered_file(QUrl(GetParam().url), GetParam().save_page), GetParam().offered) << GetParam().url;
}

// The origin inside the blob URL decides: the same blob form from a website or another host on the
// app scheme is refused. So is the app's own blob when the request is to save the page.
INSTANTIATE_TEST_SUITE_P(
    Downloads, OfferedFile,
    testing::Values(OfferCase{"blob:tavrel://app/4f8e0c1a-1111-2222-3333-444455556666", false, true},
                    OfferCase{"blob:tavrel://app/4f8e0c1a-1111-2222-3333-444455556666", true, false},
                    OfferCase{"blob:https://example.com/4f8e0c1a", false, false},
                    OfferCase{"blob:tavrel://other/4f8e0c1a", false, false},
                    OfferCase{"https://example.com/setup.exe", false, false},
                    OfferCase{"tavrel://app/app/index.html", false, false},
                    OfferCase{"data:text/plain,hello", false, false}));

// Both slashes and backslashes separate folders, whatever the platform. When nothing usable
// remains, as with blanks or a final "..", the name becomes "download".
TEST(ProposedFileName, KeepsOnlyTheLastPartOfTheName) {
    EXPECT_EQ(proposed_file_name("Raid prep.zip").toStdString(), "Raid prep.zip");
    EXPECT_EQ(proposed_file_name("../../.bashrc").toStdString(), ".bashrc");
    EXPECT_EQ(proposed_file_name("C:\\Windows\\notes.md").toStdString(), "notes.md");
    EXPECT_EQ(proposed_file_name("  ").toStdString(), "download");
    EXPECT_EQ(proposed_file_name("dir/..").toStdString(), "download");
}

}  // namespace
}  // namespace tavrel::shell
