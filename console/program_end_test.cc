/*
 * Checks the text kept from a blank, a one-row and a three-row screen, and that ending the program
 * throws the given status.
 */
#include "console/program_end.h"

#include <gtest/gtest.h>

namespace tq780::console {
namespace {

TEST(ProgramEnd, LastScreenTextKeepsTheRowsDownToTheLastWrittenOne) {
  Screen s;
  EXPECT_EQ(LastScreenText(s), "");
  s.WriteAt(1, 1, "EXIT TQ780 PROGRAM ENVIRONMENT.");
  EXPECT_EQ(LastScreenText(s), "EXIT TQ780 PROGRAM ENVIRONMENT.\n");
  // Row 2 was never written but lies above the last written row, so it stays as an empty line.
  s.WriteAt(3, 5, "x\xC4");
  EXPECT_EQ(LastScreenText(s), "EXIT TQ780 PROGRAM ENVIRONMENT.\n\n    x-\n");
}

TEST(ProgramEnd, EndProgramCarriesItsStatus) {
  try {
    EndProgram(3);
  } catch (const ProgramEnd& e) {
    EXPECT_EQ(e.status, 3);
    return;
  }
  ADD_FAILURE() << "EndProgram returned";
}

}  // namespace
}  // namespace tq780::console
