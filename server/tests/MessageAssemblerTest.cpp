#include "server/MessageAssembler.h"

#include <gtest/gtest.h>

using R = MessageAssembler::Result;

TEST(MessageAssembler, FragmentsMakeOneMessageAfterTheFinalOne) {
    MessageAssembler a;
    std::string msg;
    EXPECT_EQ(a.add("{\"apiName\":", 11, false, msg), R::Partial);
    EXPECT_EQ(a.add("\"getPrinterSn\"", 14, false, msg), R::Partial);
    EXPECT_EQ(a.add("}", 1, true, msg), R::Complete);
    EXPECT_EQ(msg, "{\"apiName\":\"getPrinterSn\"}");
    EXPECT_EQ(a.add("[]", 2, true, msg), R::Complete);
    EXPECT_EQ(msg, "[]");
}

TEST(MessageAssembler, AFragmentContributesItsBytesBeforeANul) {
    MessageAssembler a;
    std::string msg;
    a.add("ab\0cd", 5, false, msg);
    EXPECT_EQ(a.add("ef", 2, true, msg), R::Complete);
    EXPECT_EQ(msg, "abef");
}

TEST(MessageAssembler, AMessageOverTheLimitIsRefusedAndTheNextOneWorks) {
    MessageAssembler a(8);
    std::string msg;
    EXPECT_EQ(a.add("12345678", 8, true, msg), R::Complete);  // exactly the limit fits
    EXPECT_EQ(a.add("12345", 5, false, msg), R::Partial);
    EXPECT_EQ(a.add("6789", 4, false, msg), R::Partial);
    EXPECT_EQ(a.add("more", 4, true, msg), R::TooLarge);
    EXPECT_EQ(a.add("ok", 2, true, msg), R::Complete);
    EXPECT_EQ(msg, "ok");
}

// The length a client announces for the rest of its message is only a hint: an absurd one neither
// fails the message nor makes room beyond the limit.
TEST(MessageAssembler, AnAnnouncedLengthIsNeverTrusted) {
    MessageAssembler a(8);
    std::string msg;
    for (size_t announced : {SIZE_MAX, SIZE_MAX / 2, size_t(1) << 40}) {
        EXPECT_EQ(a.add("12", 2, false, msg, announced), R::Partial);
        EXPECT_EQ(a.add("34", 2, true, msg, 0), R::Complete);
        EXPECT_EQ(msg, "1234");
    }
    EXPECT_EQ(a.add("12", 2, false, msg, 1000), R::Partial);
    EXPECT_EQ(a.add("3456789", 7, true, msg), R::TooLarge);
    EXPECT_EQ(a.add("ok", 2, false, msg, 6), R::Partial);
    EXPECT_EQ(a.add("", 0, true, msg), R::Complete);  // fewer bytes than announced
    EXPECT_EQ(msg, "ok");
}
