// Runs the window tests on Qt's offscreen platform, with the program's own application object.
#include <gtest/gtest.h>

#include <cstdlib>

#include "gui/application.h"
#include "scripted_prompter.h"

namespace korvisto::testing {

ForwardingPrompter& ApplicationPrompter() {
  static ForwardingPrompter prompter;
  return prompter;
}

}  // namespace korvisto::testing

int main(int argc, char** argv) {
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  ::testing::InitGoogleTest(&argc, argv);
  korvisto::gui::KorvistoApplication app(argc, argv, korvisto::testing::ApplicationPrompter());
  return RUN_ALL_TESTS();
}
