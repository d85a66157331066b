// main() of every GUI test program: starts the one Tk of the process and runs the tests. When Tk cannot
// start (no display) it exits with status 2 instead of letting every test be skipped.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "support/gui/gui_test.hpp"

namespace kr::test {
namespace {

tk::Tk* the_tk = nullptr;

}  // namespace

tk::Tk& tk() {
  return *the_tk;
}

}  // namespace kr::test

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  try {
    kr::test::the_tk = new kr::tk::Tk();
  } catch (const std::exception& e) {
    std::fprintf(stderr,
                 "GUI tests cannot run: Tk did not start (%s).\n"
                 "They need an X display: run scripts/test.sh, or start Xvfb and set DISPLAY.\n",
                 e.what());
    return 2;
  }
  kr::test::record_background_errors();
  const int status = RUN_ALL_TESTS();
  // Like the program: workers that may still run are never raced by destructors.
  std::fflush(nullptr);
  std::_Exit(status);
}
