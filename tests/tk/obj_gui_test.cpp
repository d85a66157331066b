// Obj: references, numbers as numeric objects, lists, conversions and UTF-8 through real Tcl.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/gui/gui_test.hpp"
#include "tk/tk.hpp"

namespace kr::tk {
namespace {

using test::GuiTest;

// Checks the C++ value wrapper Obj against a real interpreter, mostly by passing values through
// Tcl commands and comparing what comes back. Tcl's own description of a value shows its internal
// type and reference count, which its text alone cannot. The remaining tests cover conversion
// errors, list quoting, and text outside ASCII on its way through variables and a treeview.
class ObjTest : public GuiTest {
 protected:
  // Tcl's own description of a value: its internal type and reference count.
  std::string representation(const Obj& value) {
    return gui.call({"::tcl::unsupported::representation", value}).str();
  }
  // Reads the number out of Tcl's description: "refcount of " has 12 characters, so at + 12 is the
  // first digit, and stoi stops at the first character that is no digit. "refcount of 3, ..."
  // gives 3; a text without the phrase gives -1.
  int refcount(const Obj& value) {
    const std::string r = representation(value);
    const auto at = r.find("refcount of ");
    return at == std::string::npos ? -1 : std::stoi(r.substr(at + 12));
  }
  // The UTF-8 bytes Tcl holds for a value, in hex: proves Tcl sees the real characters.
  std::string utf8_hex(const Obj& value) {
    // convertto turns the characters into bytes and the hex step writes two digits for each, so a
    // two-byte letter gives four digits.
    return gui.call({"binary", "encode", "hex", gui.call({"encoding", "convertto", "utf-8", value})}).str();
  }
};

TEST_F(ObjTest, NumbersTravelAsNumericObjects) {
  EXPECT_NE(representation(Obj(42)).find("value is a int"), std::string::npos);
  EXPECT_NE(representation(Obj(42L)).find("value is a int"), std::string::npos);
  // An integer beyond 32 bits is Tcl's "wideInt" where a long has 32 bits (Windows), its "int" elsewhere.
  const std::string wide = representation(Obj(1LL << 40));
  EXPECT_TRUE(wide.find("value is a int") != std::string::npos ||
              wide.find("value is a wideInt") != std::string::npos)
      << wide;
  EXPECT_NE(representation(Obj(2.5)).find("value is a double"), std::string::npos);
  // 2^40 + 1 does not fit in 32 bits, so a value cut short on the way in or out would show here.
  EXPECT_EQ(gui.call({"tcl::mathop::+", Obj(1LL << 40), Obj(1)}).as_int(), (1LL << 40) + 1);
  EXPECT_DOUBLE_EQ(gui.call({"tcl::mathop::*", Obj(2.5), Obj(4)}).as_double(), 10.0);
}

TEST_F(ObjTest, CopiesShareOneObjectAndCountReferences) {
  Obj a = Obj::list({"x", "y"});
  // The call that asks for the count may hold references too, so the checks below compare with
  // this baseline and not with a fixed number.
  const int alone = refcount(a);
  {
    Obj b = a;
    EXPECT_EQ(b.get(), a.get());
    EXPECT_EQ(refcount(a), alone + 1);
    // A move hands the reference over: the count stays at alone + 1, and b is left with a null
    // pointer that still reads as empty text.
    Obj c = std::move(b);
    EXPECT_EQ(b.get(), nullptr);
    EXPECT_EQ(b.str(), "");
    EXPECT_EQ(refcount(a), alone + 1);
    // Assigning over c must release its reference to the list, or the count would stay one too
    // high.
    c = Obj("other");
    EXPECT_EQ(refcount(a), alone);
    // borrow takes a reference of its own, which d gives back at the end of the block; the
    // pointer's holder keeps its own.
    const Obj d = Obj::borrow(a.get());
    EXPECT_EQ(refcount(a), alone + 1);
  }
  EXPECT_EQ(refcount(a), alone);
}

TEST_F(ObjTest, ConversionsThrowWithTclStyleMessages) {
  EXPECT_EQ(Obj("  17 ").as_int(), 17);
  EXPECT_EQ(Obj("0x10").as_int(), 16);
  EXPECT_DOUBLE_EQ(Obj("1e3").as_double(), 1000.0);
  EXPECT_TRUE(Obj("yes").as_bool());
  EXPECT_FALSE(Obj("off").as_bool());
  EXPECT_TRUE(Obj(1).as_bool());

  // Returns "no error" when nothing is thrown, so a conversion that wrongly succeeds fails the
  // comparison.
  const auto message = [](auto&& f) {
    try {
      f();
    } catch (const TclError& e) {
      return std::string(e.what());
    }
    return std::string("no error");
  };
  EXPECT_EQ(message([] { Obj("12x").as_int(); }), "expected integer but got \"12x\"");
  // Twenty nines exceed the 64-bit maximum of 9223372036854775807; the value is refused, not
  // wrapped or clamped.
  EXPECT_EQ(message([] { Obj("99999999999999999999").as_int(); }),
            "expected integer but got \"99999999999999999999\"");
  EXPECT_EQ(message([] { Obj("1,5").as_double(); }), "expected floating-point number but got \"1,5\"");
  EXPECT_EQ(message([] { Obj("maybe").as_bool(); }), "expected boolean value but got \"maybe\"");
  EXPECT_EQ(message([] { Obj("{a").elements(); }), "expected list but got \"{a\"");
}

TEST_F(ObjTest, ListsKeepEveryElementLiterally) {
  const std::vector<std::string> items = {
      "x]; exec touch pwned; [", "{", "}", "$x", "\"q\"", "a\\b", "", "два слова", "🔥", "☢️"};
  const Obj list = Obj::list(items);
  EXPECT_EQ(gui.call({"llength", list}).as_int(), static_cast<std::int64_t>(items.size()));
  std::vector<std::string> back;
  for (const Obj& e : list.elements()) back.push_back(e.str());
  EXPECT_EQ(back, items);
  // nested lists stay lists
  const Obj nested = Obj::list({Obj::list({"a b", "c"}), Obj(3)});
  // Two indexes go down two levels: element 0 is the inner list, and its element 0 is "a b", still
  // whole despite the space.
  EXPECT_EQ(gui.call({"lindex", nested, 0, 0}).str(), "a b");
}

TEST_F(ObjTest, Utf8RoundTripsThroughTclVariables) {
  // The last text is built with an explicit length of 3 because a plain C string would end at the
  // zero byte after "a".
  const std::string texts[] = {"🔥", "☢️", "Сканер аукциона", "🔥 x ☢️ y Ж",
                               std::string("a\0b", 3)};
  for (const std::string& t : texts) {
    gui.set_var("kr_test_text", t);
    EXPECT_EQ(gui.get_var("kr_test_text").str(), t);
  }
  // Tcl holds the real characters, not bytes of another encoding
  EXPECT_EQ(utf8_hex(Obj("🔥")), "f09f94a5");
  // Two code points: e298a2 is the sign itself and efb88f the variation selector after it, which
  // must not get lost.
  EXPECT_EQ(utf8_hex(Obj("☢️")), "e298a2efb88f");
  EXPECT_EQ(utf8_hex(Obj("Ж")), "d096");
  // Counts characters: the two take 2 + 3 = 5 bytes in UTF-8, so bytes mistaken for characters
  // would give 5.
  EXPECT_EQ(gui.call({"string", "length", "Ж☢"}).as_int(), 2);
  // text made by Tcl comes back as standard UTF-8
  EXPECT_EQ(
      gui.call({"encoding", "convertfrom", "utf-8", gui.call({"binary", "decode", "hex", "f09f94a5"})}).str(),
      "🔥");
}

TEST_F(ObjTest, Utf8RoundTripsThroughATreeviewItem) {
  // The column names given here are what the "set" call at the end looks a cell up by.
  gui.call({"ttk::treeview", ".tree", "-columns", Obj::list({"name", "price"})});
  const std::string name = "🔥 Огненный шар ☢️";
  const Obj id =
      gui.call({".tree", "insert", "", "end", "-text", name, "-values", Obj::list({name, "1 200 ₽"})});
  EXPECT_EQ(gui.call({".tree", "item", id, "-text"}).str(), name);
  const std::vector<Obj> values = gui.call({".tree", "item", id, "-values"}).elements();
  // Stops the test here if the row was split wrongly, since the lines below index both elements.
  ASSERT_EQ(values.size(), 2u);
  EXPECT_EQ(values[0].str(), name);
  EXPECT_EQ(values[1].str(), "1 200 ₽");
  EXPECT_EQ(gui.call({".tree", "set", id, "name"}).str(), name);
}

}  // namespace
}  // namespace kr::tk
