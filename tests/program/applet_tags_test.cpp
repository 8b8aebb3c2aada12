// Tests of tag data, header tags and inline resources.
#include "program/applet_tags.h"

#include <gtest/gtest.h>

#include "container_fixtures.h"

namespace {

using container_test::Decompress_string;
using container_test::Record;

class AppletTags : public testing::Test {
 protected:
  // The tests share the global tag data and inline resources, so these are renewed before and
  // after each one.
  void SetUp() override { Init_applet_tags(); }
  void TearDown() override { Init_applet_tags(); }
};

TEST_F(AppletTags, NewTagDataHasTheDefaults) {
  // A fresh object, not the global one, so the defaults seen are those of construction.
  AppletTagData data;
  EXPECT_EQ(data.GetMinAbsolutePlayerVersion(), 13u);
  EXPECT_EQ(data.GetMinRecommendedPlayerVersion(), 0u);
  EXPECT_EQ(data.GetTagData("copy"), nullptr);
}

TEST_F(AppletTags, RecordsAreStoredByTheirFirstFourCharacters) {
  g_AppletTagData.SetTagData("copy", "first", 5);
  g_AppletTagData.SetTagData("copy", "second", 6);  // replaces
  g_AppletTagData.SetTagData("stdi\0xx", "Studio", 6);
  g_AppletTagData.SetTagData("stvrXYZ", "4.2", 3);   // only four characters count
  // The tag can then be looked up as "ab". The payload length is passed separately and does not
  // depend on the tag.
  g_AppletTagData.SetTagData("ab\0d", "short", 5);  // a zero byte ends the tag
  g_AppletTagData.SetTagData("tags", "12345678", 8);  // ignored
  EXPECT_STREQ(g_AppletTagData.GetCopyright(), "second");
  EXPECT_STREQ(g_AppletTagData.GetStudioDistributor(), "Studio");
  EXPECT_STREQ(g_AppletTagData.GetStudioVersion(), "4.2");
  EXPECT_STREQ(g_AppletTagData.GetTagData("ab"), "short");
  EXPECT_EQ(g_AppletTagData.GetTagData("tags"), nullptr);
  // The four are "copy", "stdi", "stvr" and "ab"; the replaced "copy" counts once and "tags" not
  // at all.
  EXPECT_EQ(g_AppletTagData.Tags().size(), 4u);
}

TEST_F(AppletTags, InlineResourcePayloads) {
  struct Case {
    std::string payload;  // an "ires" payload
    const char* name;     // the name to look up
    bool stored;          // whether something is stored under it
    std::string bytes;    // what is stored
  };
  // The first zero byte splits name from content, and later ones belong to the content: in the
  // third payload, 5 name bytes and a separator leave 2 of the 8 bytes as the resource.
  const Case cases[] = {
      {std::string("a.png\0PNGDATA", 13), "a.png", true, "PNGDATA"},
      {std::string("empty\0", 6), "empty", true, ""},  // a name and its zero byte: an empty resource
      {std::string("b.png\0\0\0", 8), "b.png", true, std::string("\0\0", 2)},
      {"nozero", "nozero", false, ""},  // no zero byte inside the length: ignored
  };
  for (const Case& c : cases) {
    g_AppletTagData.SetTagData("ires", c.payload.data(), unsigned(c.payload.size()));
    const std::string* found = g_AppletInlineResources.Find(c.name);
    // This must stop the test on a mismatch, as the entry is used right after. Comparing the
    // pointer with null first tells a missing entry from an empty one.
    ASSERT_EQ(found != nullptr, c.stored) << c.name;
    if (found) {
      EXPECT_EQ(*found, c.bytes) << c.name;
    }
  }
  EXPECT_EQ(g_AppletTagData.GetTagData("ires"), nullptr) << "ires records are not tag data";
  g_AppletTagData.SetTagData("ires", "a.png\0NEWER", 11);
  EXPECT_EQ(*g_AppletInlineResources.Find("a.png"), "NEWER") << "a later record replaces";
  EXPECT_EQ(g_AppletInlineResources.Find("never"), nullptr);
}

TEST_F(AppletTags, InlineResourceFromAFile) {
  ovtest::TempDir dir;
  ovtest::Write_file(dir / "tex.bin", std::string("\x01\x00\x02", 3));
  EXPECT_TRUE(g_AppletInlineResources.Insert("tex", OVFile(dir / "tex.bin")));
  EXPECT_EQ(*g_AppletInlineResources.Find("tex"), std::string("\x01\x00\x02", 3));
  // A failed read removes the entry only if this call created it. Here "tex" was there before, so
  // it stays; "new" below was not, so no empty entry is left behind.
  EXPECT_FALSE(g_AppletInlineResources.Insert("tex", OVFile(dir / "missing")));
  EXPECT_NE(g_AppletInlineResources.Find("tex"), nullptr) << "an entry it did not make stays";
  EXPECT_FALSE(g_AppletInlineResources.Insert("new", OVFile(dir / "missing")));
  EXPECT_EQ(g_AppletInlineResources.Find("new"), nullptr) << "an entry it made goes";
}

TEST_F(AppletTags, CompileTimeComesFromBldt) {
  g_AppletTagData.SetTagData("bldt", "125 6 14 9 30 5", 15);
  tm time{};
  g_AppletTagData.GetCompileTime(&time);
  // The six numbers go into the fields unchanged, so they follow the conventions of tm: years
  // since 1900 and months from 0. This record means 14 July 2025, 09:30:05.
  EXPECT_EQ(time.tm_year, 125);
  EXPECT_EQ(time.tm_mon, 6);
  EXPECT_EQ(time.tm_mday, 14);
  EXPECT_EQ(time.tm_hour, 9);
  EXPECT_EQ(time.tm_min, 30);
  EXPECT_EQ(time.tm_sec, 5);
}

TEST_F(AppletTags, MissingOrShortBldtIsAFormatError) {
  // Null stands for no record at all, and the other text has three of the six numbers needed. The
  // cast gives both list items one type, without which the loop would not compile.
  for (const char* text : {static_cast<const char*>(nullptr), "125 6 14"}) {
    Init_applet_tags();
    if (text) g_AppletTagData.SetTagData("bldt", text, unsigned(strlen(text)));
    ovtest::Clear_alerts();
    tm time{};
    EXPECT_EQ(ovtest::Exit_status([&] { g_AppletTagData.GetCompileTime(&time); }), -1);
    ASSERT_EQ(ovtest::Alerts().size(), 1u);
    EXPECT_NE(ovtest::Alerts()[0].title.find("An Internal Error"), std::string::npos);
    EXPECT_NE(ovtest::Alerts()[0].text.find("The bytecode file is incorrectly formatted"), std::string::npos);
  }
}

TEST_F(AppletTags, HeaderTagsText) {
  AppletHeaderTags tags;
  // Requirements are written sorted by name, with interpreter1 as "run=" in its sorted place and
  // the others as "req=". Plain tags follow in the order they were added.
  EXPECT_EQ(tags.Write(), "run=interpreter1:13 EG-SIGN");
  tags.AddReq("audio", 3);          // sorts before interpreter1
  tags.AddReq("zoom", 2);           // sorts after it
  tags.AddReq("audio", 1);          // a lower version leaves the stored one
  tags.AddReq("interpreter1", 14);  // a higher one replaces it
  EXPECT_EQ(tags.Write(), "req=audio:3 run=interpreter1:14 req=zoom:2 EG-SIGN");
  tags.AddReqs({{"Zed", 0}});  // upper case sorts first; a new name is entered even at version 0
  tags.AddTag("X-EXTRA");
  EXPECT_EQ(tags.Write(), "req=Zed:0 req=audio:3 run=interpreter1:14 req=zoom:2 EG-SIGN X-EXTRA");
}

TEST_F(AppletTags, TagRecordsAreWrittenInOrder) {
  g_AppletTagData.SetTagData("copy", "(c)", 3);
  g_AppletTagData.SetTagData("bldt", "1 2 3 4 5 6", 11);
  g_AppletInlineResources.Insert(std::string("b"), std::string("BB"));
  // An empty resource is still written: its payload is the name and the zero byte.
  g_AppletInlineResources.Insert(std::string("a"), std::string(""));
  std::string stored;
  OVVMFILE* stream = Compress_Open_String(&stored, "w");
  g_AppletTagData.WriteTagsToCompressor(stream, "PAYLOAD8");
  // The stream is closed before the string is used, so that the compressed data is complete.
  Compress_Close(stream);
  // "tags" comes first with the payload passed in, then the stored tags by name, so "bldt"
  // precedes "copy" although it was set later. The resources follow, also by name, and "endt"
  // closes the list.
  std::string expected = Record("tags", "PAYLOAD8") + Record("bldt", "1 2 3 4 5 6") + Record("copy", "(c)") +
                         Record("ires", std::string("a\0", 2)) + Record("ires", std::string("b\0BB", 4)) +
                         Record("endt", "");
  EXPECT_EQ(Decompress_string(stored), expected);
}

TEST_F(AppletTags, ResetForgetsTagsAndResources) {
  g_AppletTagData.SetTagData("copy", "x", 1);
  // A value other than the default is set, so that the 13 seen after the reset proves it was
  // restored.
  g_AppletTagData.SetMinAbsolutePlayerVersion(4);
  g_AppletInlineResources.Insert(std::string("r"), std::string("1"));
  g_AppletTagData.Reset();
  g_AppletInlineResources.Reset();
  EXPECT_EQ(g_AppletTagData.GetCopyright(), nullptr);
  EXPECT_EQ(g_AppletTagData.GetMinAbsolutePlayerVersion(), 13u);
  EXPECT_EQ(g_AppletInlineResources.Find("r"), nullptr);
}

}  // namespace
