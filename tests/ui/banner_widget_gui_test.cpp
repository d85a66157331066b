// The banner on real Tk: it covers its frame, follows every size change, never sizes the frame, shows no
// picture before the first at the frame's size, and stays plain for text that is no picture.
#include <gtest/gtest.h>

#include "support/gui/gui_test.hpp"
#include "ui/main/banner_image.hpp"
#include "ui/main/banner_widget.hpp"

namespace kr::ui {
namespace {

using tk::Obj;

// Helpers to lay out a frame and to wait for its banner. The picture arrives through the event
// loop, so tests poll for it instead of reading it straight after a call.
class BannerWidgetTest : public test::GuiTest {
 protected:
  // A frame of a fixed size in ".", as a caller lays it out before calling the banner.
  std::string make_frame(int width, int height) {
    // The window is larger than any frame size used here. Together with pack without -fill this
    // gives the frame exactly the size it asks for.
    gui.call({"wm", "geometry", ".", "900x500"});
    gui.call({"frame", ".art", "-bg", "#071923", "-width", width, "-height", height});
    gui.call({"pack", ".art", "-anchor", "nw"});
    return ".art";
  }
  std::string photo_of(const std::string& label) { return gui.call({label, "cget", "-image"}).str(); }
  // Gives a default PictureSize while the label has no image, since asking Tk for the width of an
  // unnamed image would be an error.
  PictureSize photo_size(const std::string& label) {
    std::string photo = photo_of(label);
    if (photo.empty()) return {};
    return {int(gui.call({"image", "width", photo}).as_int()),
            int(gui.call({"image", "height", photo}).as_int())};
  }
  // Returns false if the size has not appeared by the time limit, so a missing picture fails the
  // test instead of hanging it.
  bool shows(const std::string& label, PictureSize size) {
    return pump_until([&] { return photo_size(label) == size; });
  }
  // The test:: prefix is required: this member hides the free function of the same name, and an
  // unqualified call would find only the member.
  bool pump_until(const std::function<bool()>& done) { return test::pump_until(done, 5000); }
};

TEST_F(BannerWidgetTest, LabelCoversTheWholeFrameAtTheRightEdge) {
  std::string frame = make_frame(600, 228);
  std::string label = lay_banner(gui, frame, zone_banner_png());
  EXPECT_EQ(label, ".art.banner");
  EXPECT_EQ(test::cget(label, "-bg"), "#071923");
  EXPECT_EQ(test::cget(label, "-borderwidth"), "0");
  // With the anchor at "e", a picture wider than the label for a moment loses its left part and
  // keeps the right edge in view.
  EXPECT_EQ(test::cget(label, "-anchor"), "e");
  Obj info = gui.call({"place", "info", label});
  std::vector<Obj> words = info.elements();
  std::map<std::string, std::string> place;
  // Tk returns a flat list of options and values, so the words are joined in pairs; the i + 1
  // bound ignores an odd word at the end.
  for (std::size_t i = 0; i + 1 < words.size(); i += 2) place[words[i].str()] = words[i + 1].str();
  EXPECT_EQ(place["-x"], "0");
  EXPECT_EQ(place["-y"], "0");
  EXPECT_EQ(place["-relwidth"], "1");
  EXPECT_EQ(place["-relheight"], "1");
}

// The frame first shrinks and then grows past its first size, so the banner has to follow in both
// directions.
TEST_F(BannerWidgetTest, PictureFollowsEverySizeOfTheFrame) {
  std::string frame = make_frame(600, 228);
  std::string label = lay_banner(gui, frame, zone_banner_png());
  EXPECT_TRUE(shows(label, {600, 228})) << "the whole picture squeezed into the frame, not a crop";
  gui.call({frame, "configure", "-width", 320, "-height", 90});
  EXPECT_TRUE(shows(label, {320, 90}));
  gui.call({frame, "configure", "-width", 880, "-height", 300});
  EXPECT_TRUE(shows(label, {880, 300}));
  // Each renewal frees the picture it replaces.
  std::size_t banners = 0;
  // Tk calls an image in use while a widget shows it, so idle images elsewhere in the interpreter
  // do not disturb the count.
  for (const Obj& name : gui.call({"image", "names"}).elements())
    if (gui.call({"image", "inuse", name}).as_bool()) ++banners;
  EXPECT_EQ(banners, 1u);
}

TEST_F(BannerWidgetTest, AOnePixelFrameKeepsThePictureOnShow) {
  std::string frame = make_frame(600, 228);
  std::string label = lay_banner(gui, frame, zone_banner_png());
  ASSERT_TRUE(shows(label, {600, 228}));
  const std::string before = photo_of(label);
  gui.call({frame, "configure", "-width", 1, "-height", 228});
  // First wait until Tk has really applied the width of 1; checked earlier, the picture would be
  // unchanged simply because nothing had happened yet.
  ASSERT_TRUE(pump_until([&] { return gui.call({"winfo", "width", frame}).as_int() == 1; }));
  // A renewal that must not come cannot be waited for, so the event loop gets some more time in
  // which a wrong one would show up.
  test::pump_for(50);
  EXPECT_EQ(photo_of(label), before);
  EXPECT_EQ(photo_size(label), (PictureSize{600, 228}));
}

TEST_F(BannerWidgetTest, OtherConfigureBindingsOfTheFrameStillRun) {
  std::string frame = make_frame(600, 228);
  int calls = 0;
  gui.command("test_frame_configured", [&](tk::Args) {
    ++calls;
    return Obj();
  });
  // Bound before the banner is laid. A plain bind on the same event replaces the earlier script,
  // so lay_banner has to add its own handler beside this one.
  gui.call({"bind", frame, "<Configure>", "test_frame_configured"});
  std::string label = lay_banner(gui, frame, zone_banner_png());
  gui.call({frame, "configure", "-width", 500, "-height", 200});
  EXPECT_TRUE(shows(label, {500, 200}));
  // Tk may send several <Configure> events for one change, so only the lower bound is fixed.
  EXPECT_GE(calls, 1);
  // The command refers to the local counter, so it is removed before the counter goes out of
  // scope.
  gui.delete_command("test_frame_configured");
}

TEST_F(BannerWidgetTest, ButtonsPackedAfterwardsLieAboveAndTheFrameKeepsItsOwnSize) {
  // No width or height here: the frame's size has to come from what is packed in it.
  gui.call({"frame", ".art", "-bg", "#071923"});
  gui.call({"pack", ".art", "-fill", "x"});
  std::string label = lay_banner(gui, ".art", zone_banner_png());
  int clicks = 0;
  gui.command("test_clicked", [&](tk::Args) {
    ++clicks;
    return Obj();
  });
  gui.call({"button", ".art.refresh", "-text", "ОБНОВИТЬ", "-command", "test_clicked"});
  gui.call({"pack", ".art.refresh", "-side", "right", "-pady", 15});
  // The button must be on screen before its root coordinates and the window under a point mean
  // anything.
  ASSERT_TRUE(pump_until([&] { return gui.call({"winfo", "viewable", ".art.refresh"}).as_bool(); }));
  // The frame asks only for its button: the 460-pixel picture takes no part in its size.
  const long button = gui.call({"winfo", "reqheight", ".art.refresh"}).as_int();
  // The button has 15 pixels of padding above and 15 below, hence 30. The label is laid with
  // place, which, unlike pack, does not pass a child's size on to its parent.
  EXPECT_EQ(gui.call({"winfo", "reqheight", ".art"}).as_int(), button + 30);
  // Stacking: the button is above the label, so a click at its centre reaches it.
  std::vector<Obj> children = gui.call({"winfo", "children", ".art"}).elements();
  ASSERT_EQ(children.size(), 2u);
  // winfo children lists siblings from the lowest to the highest, so the first entry lies under
  // the others.
  EXPECT_EQ(children[0].str(), label);
  // The probe point is five pixels inside the button's top left corner.
  const long x = gui.call({"winfo", "rootx", ".art.refresh"}).as_int() + 5;
  const long y = gui.call({"winfo", "rooty", ".art.refresh"}).as_int() + 5;
  EXPECT_EQ(gui.call({"winfo", "containing", x, y}).str(), ".art.refresh");
  // invoke runs the button's command directly without a pointer event, so it proves the command
  // works, while the check above proves the stacking.
  gui.call({".art.refresh", "invoke"});
  EXPECT_EQ(clicks, 1);
  gui.delete_command("test_clicked");
}

TEST_F(BannerWidgetTest, TheFirstPictureComesAfterConstructionAtTheFramesSize) {
  std::string frame = make_frame(600, 228);
  std::string label = lay_banner(gui, frame, zone_banner_png());
  // Read before any event is pumped, so this sees the state exactly as lay_banner left it.
  EXPECT_EQ(photo_of(label), "") << "nothing decoded or resampled while the window is being built";
  std::vector<PictureSize> seen;
  // Each poll notes the size it finds, so a picture of another size seen along the way is caught
  // by the loop below, even if the right one follows.
  ASSERT_TRUE(pump_until([&] {
    const PictureSize size = photo_size(label);
    if (size != PictureSize{}) seen.push_back(size);
    return size == PictureSize{600, 228};
  }));
  for (PictureSize size : seen)
    EXPECT_EQ(size, (PictureSize{600, 228})) << "no full-size or other picture is ever shown first";
}

TEST_F(BannerWidgetTest, AFrameGoneBeforeTheDecodeEndsGetsNothing) {
  std::string frame = make_frame(600, 228);
  std::string label = lay_banner(gui, frame, zone_banner_png());
  // On screen, the decode starts; the frame goes before its result arrives. The result is handled by the
  // event loop, which runs no more between the label's coming on screen and the frame's going: its
  // <Visibility> is sent at once here (the window system's own may come later), and starts the decode.
  ASSERT_TRUE(pump_until([&] { return gui.call({"winfo", "viewable", label}).as_bool(); }));
  gui.call({"event", "generate", label, "<Visibility>"});
  EXPECT_EQ(photo_of(label), "");
  gui.call({"destroy", frame});
  test::pump_for(300);  // the decode has long ended; its result finds no banner (and no error is raised)
  for (const Obj& name : gui.call({"image", "names"}).elements()) EXPECT_NE(name.str(), "kr_banner" + label);
}

TEST_F(BannerWidgetTest, TextThatIsNoPictureLeavesAPlainArea) {
  for (const char* text : {"bm90IGEgcGljdHVyZQ==", "*** not base64 ***", ""}) {
    std::string frame = make_frame(600, 228);
    std::string label = lay_banner(gui, frame, text);
    // The plain area is checked after the first layout and again after a size change, since either
    // could start another attempt at a picture.
    test::pump_for(50);
    gui.call({frame, "configure", "-width", 300, "-height", 100});
    test::pump_for(50);
    EXPECT_EQ(photo_of(label), "") << text;
    EXPECT_EQ(test::cget(label, "-bg"), "#071923") << text;
    // The next pass creates .art again, and Tk refuses a path that is already taken.
    gui.call({"destroy", frame});
  }
}

// Tk keeps a photo after the widget that showed it is gone, so the banner has to delete its own
// when the frame is destroyed.
TEST_F(BannerWidgetTest, TheFramesPictureGoesWithTheFrame) {
  std::string frame = make_frame(600, 228);
  std::string label = lay_banner(gui, frame, zone_banner_png());
  ASSERT_TRUE(shows(label, {600, 228}));
  // Taken while the label still exists; afterwards there is no widget left to ask.
  const std::string photo = photo_of(label);
  gui.call({"destroy", frame});
  test::pump_for(20);
  bool exists = false;
  for (const Obj& name : gui.call({"image", "names"}).elements()) exists = exists || name.str() == photo;
  EXPECT_FALSE(exists);
}

}  // namespace
}  // namespace kr::ui
