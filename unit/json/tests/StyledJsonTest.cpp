// The styled form as clients and stored documents see it, byte for byte.
#include <gtest/gtest.h>
#include <json/json.h>

#include "unit/json/StyledJson.h"

namespace {

TEST(StyledJson, TabIndentedKeysInOrderEscapedNonAsciiAndALineFeed) {
    Json::Value doc;
    doc["power"] = 80;
    doc["capStatus"] = "\xC3\xA9";  // é
    doc["list"].append(1);
    doc["list"].append(true);
    EXPECT_EQ(styledJson(doc),
              "{\n\t\"capStatus\" : \"\\u00e9\",\n\t\"list\" : \n\t[\n\t\t1,\n\t\ttrue\n\t],\n\t\"power\" : 80\n}\n");
    EXPECT_EQ(styledJson(Json::Value(Json::objectValue)), "{}\n");
}

}  // namespace
