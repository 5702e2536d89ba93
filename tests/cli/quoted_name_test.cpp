// How parvex-diff shows a path in a message: quoted, on one line, every two paths different.

#include <gtest/gtest.h>

#include "cli/QuotedName.h"

namespace parvex::cli {
namespace {

TEST(QuotedName, PlainWhenItCanEscapesWhenItMust) {
    const struct {
        std::string path;
        std::string shown;
    } cases[] = {
        {"/home/ann/docs", "'/home/ann/docs'"},
        {"a b\\c", "'a b\\c'"},
        {"caf\xc3\xa9 \xe6\x97\xa5", "'caf\xc3\xa9 \xe6\x97\xa5'"},  // UTF-8 stays as it is
        {"", "''"},
        {"a\nb", "$'a\\nb'"},
        {"tab\there\r", "$'tab\\there\\r'"},
        {"it's", "$'it\\'s'"},
        {"a\\b\n", "$'a\\\\b\\n'"},
        {"caf\xe9", "$'caf\\351'"},              // Latin-1, not UTF-8
        {"\x1b[31mred", "$'\\033[31mred'"},      // a terminal escape is not sent as one
        {"x\xc2\x85y", "$'x\\302\\205y'"},       // a C1 control in UTF-8
        {"\xe2\x82", "$'\\342\\202'"},           // a cut-off sequence
        {"\xc0\xaf", "$'\\300\\257'"},           // an overlong '/'
        {"\xed\xa0\x80", "$'\\355\\240\\200'"},  // a surrogate
        {std::string("nul\0", 4), "$'nul\\000'"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(QuotedName(c.path), c.shown) << testing::PrintToString(c.path);
    }
}

}  // namespace
}  // namespace parvex::cli
