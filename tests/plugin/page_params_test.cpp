// The page's parameters and the splash's choices as pure functions: the resource list, the URLs derived from
// the page's address, the engine's argument words, the splash picture, its place and its text.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "plugin/page_params.h"
#include "plugin/plugin_splash.h"

namespace {

using List = std::map<std::string, std::string>;

// Checks the return value and the list together, because a failed parse still leaves the items
// read before the bad one: in the fourth case "a" stays, "b two.dat" has no comma and fails, and
// "c,x" is not reached.
TEST(PageParamsTest, ResourceListItemsEndWithASemicolonAndAMalformedItemStopsTheReading) {
  struct Case {
    const char* text;
    bool ok;
    List list;
  };
  // Further rules shown here: a last item without its semicolon is dropped without an error, the
  // first of two equal names wins, the first comma splits name from path, blanks are trimmed only
  // at the front of each, and text outside the quotes is ignored.
  const Case cases[] = {
      {"", true, {}},
      {"'b,two.dat';'a,one.dat';", true, {{"a", "one.dat"}, {"b", "two.dat"}}},
      {"'a,one.dat';'b,two.dat'", true, {{"a", "one.dat"}}},
      {"'a,one.dat';'b two.dat';'c,x';", false, {{"a", "one.dat"}}},
      {"'a,one.dat';b,two.dat;", false, {{"a", "one.dat"}}},
      {"'a';", false, {}},
      {"  '  name ,  path  ' ;", true, {{"name ", "path  "}}},
      {"'a,1';'a,2';", true, {{"a", "1"}}},
      {"'a,b,c';", true, {{"a", "b,c"}}},
      {"x'a,b'y;", true, {{"a", "b"}}},
  };
  for (const Case& c : cases) {
    // A new list for each case, so that entries of an earlier case cannot satisfy a later one.
    List list;
    EXPECT_EQ(Parse_resource_list(c.text, &list), c.ok) << c.text;
    EXPECT_EQ(list, c.list) << c.text;
  }
}

TEST(PageParamsTest, LeadingBlanksAndPercentTwenties) {
  EXPECT_EQ(TrimLeadingSpaces(""), "");
  // A text of blanks alone comes back unchanged, and in the last of these checks a tab does not
  // count as a blank.
  EXPECT_EQ(TrimLeadingSpaces("   "), "   ");
  EXPECT_EQ(TrimLeadingSpaces("  x y "), "x y ");
  EXPECT_EQ(TrimLeadingSpaces("\tx"), "\tx");
  EXPECT_EQ(fixPercentToSpace("file:///pages/my%20applets/a%20b.ovvm"), "/pages/my applets/a b.ovvm");
  EXPECT_EQ(fixPercentToSpace("file:"), "");
}

TEST(PageParamsTest, TheAppletIsRelativeToThePageAndItsResourcesToTheApplet) {
  struct Case {
    const char* page;
    const char* applet_src;
    const char* folder;
    const char* applet;
    const char* applet_folder;
  };
  // The applet's source is appended to the page's folder as it stands, except that backslashes
  // become slashes. A leading slash therefore gives a double one, and a full URL is treated as a
  // relative path too.
  const Case cases[] = {
      {"http://127.0.0.1:8080/dir/page.html", "apps/a.ovvm", "http://127.0.0.1:8080/dir/",
       "http://127.0.0.1:8080/dir/apps/a.ovvm", "http://127.0.0.1:8080/dir/apps/"},
      {"file:///home/u/page.html", "a.ovvm", "file:///home/u/", "file:///home/u/a.ovvm", "file:///home/u/"},
      {"http://h/dir/page.html", "apps\\b.ovvm", "http://h/dir/", "http://h/dir/apps/b.ovvm", "http://h/dir/apps/"},
      {"http://h/dir/page.html", "/top.ovvm", "http://h/dir/", "http://h/dir//top.ovvm", "http://h/dir//"},
      {"http://h/dir/page.html", "http://other/x.ovvm", "http://h/dir/", "http://h/dir/http://other/x.ovvm",
       "http://h/dir/http://other/"},
  };
  for (const Case& c : cases) {
    std::string folder = Page_folder(c.page);
    EXPECT_EQ(folder, c.folder) << c.page;
    // Built from the folder just computed, as is the applet's folder from this URL, so a mistake
    // in an early step shows in the later ones too.
    std::string applet = Applet_url(folder, c.applet_src);
    EXPECT_EQ(applet, c.applet) << c.applet_src;
    EXPECT_EQ(Applet_folder(applet), c.applet_folder) << c.applet_src;
  }
  EXPECT_EQ(Resource_url("http://h/dir/", "data/x.png"), "http://h/dir/data/x.png");
}

TEST(PageParamsTest, TheEngineArgumentsAreTheProgramWordThePathAndThePageWords) {
  using Words = std::vector<std::string>;
  EXPECT_EQ(Engine_argument_words("/run/a.ovvm", ""), (Words{"Orvantium3D", "/run/a.ovvm"}));
  EXPECT_EQ(Engine_argument_words("/run/a.ovvm", "-rm 1 x,/etc/passwd -rp 1 /"),
            (Words{"Orvantium3D", "/run/a.ovvm", "-rm", "1", "x,/etc/passwd", "-rp", "1", "/"}));
  // The path stays one word whatever blanks, quotes or option-like text it holds, while quotes in
  // the page's words group "two words" into one and are themselves removed.
  EXPECT_EQ(Engine_argument_words("/tmp/a \"b\" -rm 1 c.ovvm", "\"two words\" x"),
            (Words{"Orvantium3D", "/tmp/a \"b\" -rm 1 c.ovvm", "two words", "x"}));
}

TEST(PageParamsTest, SchemesCompareWithoutCase) {
  EXPECT_TRUE(Url_has_scheme("FILE:///x", "file:"));
  EXPECT_TRUE(Url_has_scheme("file:x", "file:"));
  // The scheme counts only at the start of the URL, and a text shorter than the scheme does not
  // match.
  EXPECT_FALSE(Url_has_scheme("http://h/file:x", "file:"));
  EXPECT_FALSE(Url_has_scheme("fil", "file:"));
}

TEST(SplashTest, ThePictureFollowsTheShareReceivedAndFinishedAlwaysShowsFinished) {
  struct Case {
    int32_t received;
    int32_t total;
    bool finished;
    const char* picture;
  };
  // The picture changes at whole fifths: 199 of 1000 is still empty, 200 reaches 20 % and 450
  // falls back to 40 %. A total of zero or less gives no share and shows the empty picture unless
  // the finished flag is set, and receiving more than the total counts as finished.
  const Case cases[] = {
      {0, 0, false, "empty.jpg"},          {500, 0, false, "empty.jpg"},       {5, -1, false, "empty.jpg"},
      {199, 1000, false, "empty.jpg"},     {200, 1000, false, "20percent.jpg"}, {450, 1000, false, "40percent.jpg"},
      {600, 1000, false, "60percent.jpg"}, {999, 1000, false, "80percent.jpg"}, {1000, 1000, false, "Finished.jpg"},
      {2000, 1000, false, "Finished.jpg"}, {0, 0, true, "Finished.jpg"},      {450, 1000, true, "Finished.jpg"},
  };
  for (const Case& c : cases) {
    // Compares the characters of the names, not their addresses.
    EXPECT_STREQ(Splash_picture_name(c.received, c.total, c.finished), c.picture) << c.received << "/" << c.total;
  }
}

TEST(SplashTest, TheTextShowsBothCountsAndThePictureIsCentred) {
  EXPECT_EQ(Splash_text(450, 1000), "450.0 Bytes of 1000.0 Bytes");
  // Units step by 1024, each count choosing its own: 2048 / 1024 = 2.0 KB, and 3 << 20 is 3 *
  // 1048576 bytes, or 3.0 MB.
  EXPECT_EQ(Splash_text(2048, 3 << 20), "2.0 KB of 3.0 MB");
  struct Case {
    int32_t left, top, width, height;
    int32_t x, y;
  };
  // The corner is the plug-in's corner plus half of what its size exceeds 256 by: 10 + (300 - 256)
  // / 2 = 32. Smaller rectangles give negative offsets, as in 5 + (100 - 256) / 2 = -73. Odd
  // differences tell the axes apart: for 241 the half is -7.5, which becomes -7 in x and -8 in y,
  // and for 257 the half of 0.5 becomes 0 and 1.
  const Case cases[] = {
      {0, 0, 320, 240, 32, -8},  {10, 20, 300, 300, 32, 42}, {0, 0, 256, 256, 0, 0},
      {0, 0, 257, 257, 0, 1},    {0, 0, 241, 241, -7, -8},   {5, 7, 100, 50, -73, -96},
  };
  for (const Case& c : cases) {
    int32_t x = 0, y = 0;
    Splash_picture_corner(c.left, c.top, c.width, c.height, &x, &y);
    EXPECT_EQ(x, c.x) << c.width << "x" << c.height;
    EXPECT_EQ(y, c.y) << c.width << "x" << c.height;
  }
}

}  // namespace
