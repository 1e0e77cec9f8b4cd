/*
 * Checks how Windows library names are turned into Linux ones and how libraries are then found,
 * used and unloaded. The plugin test needs qvTestPlugin built into the program's own folder.
 */
#include "platform/DynamicLibrary.h"

#include <gtest/gtest.h>

using platform::DynamicLibrary;

TEST(DynamicLibrary, MapsWindowsNames) {
    // The .dll ending is dropped in either case, and "lib" goes before the last path part, not the
    // whole path. A name already in Linux form stays unchanged.
    struct Case { const char* in; const char* out; } cases[] = {
        {"qvPrinterSdk.dll", "libqvPrinterSdk.so"},
        {"VlxNetPortAPI.DLL", "libVlxNetPortAPI.so"},
        {"UHFReader18.dll", "libUHFReader18.so"},
        {"libz.so", "libz.so"},
        {"dir/Tagwell.dll", "dir/libTagwell.so"},
        {"Yurnlog", "libYurnlog.so"},
    };
    for (const auto& c : cases) EXPECT_EQ(DynamicLibrary::toLinuxName(c.in), c.out) << c.in;
}

TEST(DynamicLibrary, LoadsByWindowsNameFromTheProgramsFolder) {
    DynamicLibrary lib;
    ASSERT_TRUE(lib.load("qvTestPlugin.dll")) << lib.error();
    EXPECT_EQ(DynamicLibrary::dirName(lib.path()), DynamicLibrary::programDir());
    auto fn = lib.function<int (*)()>("qvTestAnswer");
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(), 42);
    EXPECT_EQ(lib.symbol("noSuchExport"), nullptr);
    EXPECT_NE(lib.error().find("noSuchExport"), std::string::npos);
    EXPECT_TRUE(lib.unload());
    // Nothing is loaded any more, so a second unload reports false.
    EXPECT_FALSE(lib.unload());
}

TEST(DynamicLibrary, MissingLibraryGivesAnErrorText) {
    DynamicLibrary lib;
    EXPECT_FALSE(lib.load("noSuchLibrary.dll"));
    // The error names the file in its Linux form, not the name the caller gave.
    EXPECT_NE(lib.error().find("libnoSuchLibrary.so"), std::string::npos) << lib.error();
    EXPECT_FALSE(lib.loaded());
}

TEST(DynamicLibrary, FindsTheSystemLoaderPathLast) {
    DynamicLibrary lib;
    ASSERT_TRUE(lib.load("libz.so.1")) << lib.error();
    EXPECT_NE(lib.symbol("crc32"), nullptr);
}

TEST(DynamicLibrary, ModulePathOfAnAddressInTheProgram) {
    // Static, so that its address lies in the program's image; a local's would lie on the stack.
    static int here = 0;
    EXPECT_EQ(DynamicLibrary::modulePathOf(&here), DynamicLibrary::programPath());
}
