/*
 * Exercises RegistryStore through its static calls, with the storage folder moved to a temporary
 * place for each test. One test covers values, types and keys; the other damages the file by hand
 * and checks that later writes and reads still work.
 */
#include "platform/RegistryStore.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using platform::RegistryStore;
namespace fs = std::filesystem;

class RegistryStoreTest : public ::testing::Test {
protected:
    // The process id keeps parallel runs apart, and leftovers are deleted first. "nested" does not
    // exist yet, so the first write has to create it.
    void SetUp() override {
        dir = fs::temp_directory_path() / ("qvreg-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        RegistryStore::setFolder((dir / "nested").string());
    }
    void TearDown() override {
        RegistryStore::setFolder("");
        fs::remove_all(dir);
    }
    fs::path dir;
};

TEST_F(RegistryStoreTest, RoundTripOfTextsAndNumbers) {
    EXPECT_FALSE(RegistryStore::getString("Software\\Qv", "Version"));
    // Tab, line feed and backslash could be mistaken for the file's own structure, so they must
    // come back unchanged.
    ASSERT_TRUE(RegistryStore::setString("Software\\Qv", "Version", "1.0.2\tbeta\nx\\y"));
    ASSERT_TRUE(RegistryStore::setDword("Software\\Qv", "Idle", 3));
    // Setting the same name again replaces the value.
    ASSERT_TRUE(RegistryStore::setDword("Software\\Qv", "Idle", 4));
    EXPECT_EQ(*RegistryStore::getString("Software\\Qv", "Version"), "1.0.2\tbeta\nx\\y");
    EXPECT_EQ(*RegistryStore::getDword("Software\\Qv", "Idle"), 4u);
    // Types are kept apart, and keys are separate name spaces.
    EXPECT_FALSE(RegistryStore::getDword("Software\\Qv", "Version"));
    EXPECT_FALSE(RegistryStore::getString("Software\\Other", "Version"));
    EXPECT_TRUE(RegistryStore::remove("Software\\Qv", "Idle"));
    EXPECT_FALSE(RegistryStore::getDword("Software\\Qv", "Idle"));
}

TEST_F(RegistryStoreTest, WritesAtomicallyAndSkipsDamagedLines) {
    ASSERT_TRUE(RegistryStore::setString("K", "a", "1"));
    const std::string file = RegistryStore::filePath();
    {
        // Appends behind the store's back; the next setString has to cope with this line and keep
        // "a".
        std::ofstream out(file, std::ios::app);
        out << "garbage line without fields\n";
    }
    ASSERT_TRUE(RegistryStore::setString("K", "b", "2"));
    EXPECT_EQ(*RegistryStore::getString("K", "a"), "1");
    EXPECT_EQ(*RegistryStore::getString("K", "b"), "2");
    int files = 0;
    for (auto& e : fs::directory_iterator(fs::path(file).parent_path())) {
        (void)e;
        ++files;
    }
    EXPECT_EQ(files, 1);  // no temporary file left behind
}
