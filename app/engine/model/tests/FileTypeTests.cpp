// File type records and lists: reset, image indexes, ordered lookup and the desktop's registration.
#include "app/engine/model/FileType.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

TEST(FileType, ResetReturnsToDefaults) {
    FileType type(".htm");
    type.parse = true;
    type.parsedefault = false;
    type.safe = false;
    type.safedefault = true;
    type.exclude = true;
    type.download = false;
    type.minsize = 10;
    type.maxsize = 20;
    type.Reset();
    EXPECT_FALSE(type.parse);
    EXPECT_TRUE(type.safe);
    EXPECT_FALSE(type.exclude);
    EXPECT_TRUE(type.download);
    EXPECT_EQ(type.minsize, 0);
    EXPECT_EQ(type.maxsize, 0);
    EXPECT_EQ(FileType(".x").imageindex, -1);
}

TEST(FileTypeList, OrderAndImageIndexes) {
    FileTypeList list;
    for (int i = 0; i < 20; ++i) {
        std::string ext = ".t" + std::to_string(100 - i);
        list.AddKnownFileType(new FileType(ext.c_str()));
    }
    ASSERT_TRUE(list.AddFileType(new FileType(".PNG")));
    EXPECT_EQ(list.GetImageIndex(".png"), 32);
    EXPECT_EQ(list.GetImageIndex(".t100"), 12);
    EXPECT_EQ(list.GetImageIndex(".none"), -1);
    EXPECT_STREQ(static_cast<FileType*>(list.head)->GetName(), ".PNG");
    EXPECT_NE(list.FindExtension(".T81"), nullptr);
    // Found the same way in a copy, and gone once removed.
    FileTypeList copy;
    copy.CopyFrom(list);
    for (const char* ext : {".png", ".t81", ".T100", ".t90"})
        EXPECT_STREQ(copy.FindExtension(ext)->GetName(), list.FindExtension(ext)->GetName());
    copy.RemoveNode(copy.FindExtension(".t90"), 1);
    EXPECT_EQ(copy.FindExtension(".t90"), nullptr);
    EXPECT_NE(copy.FindExtension(".t91"), nullptr);
    EXPECT_EQ(copy.count, 20);
}

TEST(FileTypeList, SystemTypes) {
    FileTypeList list;
    EXPECT_EQ(list.GetSystemFileType(""), nullptr);
    EXPECT_EQ(list.GetSystemFileType(".zzqqxx"), nullptr);
    EXPECT_EQ(list.count, 0) << "an unknown extension is not added";

    FileType* html = list.GetSystemFileType(".html");
    ASSERT_NE(html, nullptr);
    EXPECT_FALSE(html->ostypename.IsEmpty());
    EXPECT_EQ(list.GetSystemFileType(".HTML"), html) << "found, not made twice";
    EXPECT_EQ(list.count, 1);

    // A type the user configured stays even when the desktop does not know it,
    // and is named after its extension.
    list.AddKnownFileType(new FileType(".xyz"));
    EXPECT_STREQ(list.FindExtension(".xyz")->ostypename.GetString(), "XYZ File");
}

// The open command comes from the desktop's default application for the
// type's MIME type, found through mimeapps.list and the desktop file.
TEST(FileTypeList, DefaultApplicationCommand) {
    char pattern[] = "/tmp/linkmoor-xdg-XXXXXX";
    std::string root = mkdtemp(pattern);
    std::filesystem::create_directories(root + "/data/applications");
    std::filesystem::create_directories(root + "/config");
    std::ofstream(root + "/config/mimeapps.list")
        << "[Added Associations]\nimage/png=other.desktop;\n"
        << "[Default Applications]\nimage/png=missing.desktop;viewer.desktop;\n";
    std::ofstream(root + "/data/applications/viewer.desktop")
        << "[Desktop Entry]\nType=Application\nName=Viewer\nExec=viewer --open %f\n"
        << "[Desktop Action New]\nExec=viewer --new\n";
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("XDG_DATA_HOME", (root + "/data").c_str(), 1);

    SystemTypeInfo info;
    ASSERT_TRUE(GetSystemTypeInfo(".png", info));
    EXPECT_STREQ(info.openCommand.GetString(), "viewer --open %f");
    EXPECT_FALSE(info.iconName.IsEmpty());

    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    std::filesystem::remove_all(root);
}

} // namespace
