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
