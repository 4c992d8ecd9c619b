// The fields of the record lines, decoded as a value of their own and as a view.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/RecordLines.h"

namespace tolmi {
namespace {

using namespace record_lines;

TEST(RecordLinesTest, AFieldDecodesAlikeAsAValueAndAsAView) {
    struct Case {
        const char* what;
        std::string field;
        std::optional<std::string> value;  // nullopt: refused
    };
    const Case cases[] = {
        {"plain bytes", "win.ini", "win.ini"},
        {"the empty field", "%", ""},
        {"a blank and a percent sign", "a%20b%25.ini", "a b%.ini"},
        {"a tab and a raw CP932 byte", "x%09\x83\x41", "x\t\x83\x41"},
        {"nothing at all", "", std::nullopt},
        {"a raw tab", "a\tb", std::nullopt},
        {"a raw blank", "a b", std::nullopt},
        {"an escape cut short", "ab%2", std::nullopt},
        {"an escape of a byte that needs none", "%41", std::nullopt},
        {"lower-case hexadecimal", "%2f", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Unfield(c.field), c.value) << c.what;
        std::vector<char> room(c.field.size() + 1, '\0');
        char* spare = room.data();
        const std::optional<std::string_view> view = UnfieldView(c.field, spare);
        ASSERT_EQ(view.has_value(), c.value.has_value()) << c.what;
        if (!view) continue;
        EXPECT_EQ(std::string(*view), *c.value) << c.what;
        // A field with nothing to decode is its own bytes; a decoded one lies in the room,
        // which is moved on past it.
        const bool decoded = c.field.find('%') != std::string::npos;
        if (!decoded) {
            EXPECT_EQ(view->data(), c.field.data()) << c.what;
            EXPECT_EQ(spare, room.data()) << c.what;
        } else if (!view->empty()) {
            EXPECT_EQ(view->data(), room.data()) << c.what;
            EXPECT_EQ(spare, room.data() + view->size()) << c.what;
        }
        // Written again, the value gives the field back.
        std::string again;
        AppendField(again, *c.value);
        EXPECT_EQ(again, c.field) << c.what;
    }
}

}  // namespace
}  // namespace tolmi
