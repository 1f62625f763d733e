/*
 * Runs MakeLegends on files in a temporary directory and checks the faults, the counts and the
 * text of the PDF. Most inputs are the fixture's layout saved by WriteLayoutFile, so saving and
 * reading back are exercised along with the printing. The text check needs the pdftotext program
 * on the path.
 */
#include "legends/make_legends.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "layout/files.h"

namespace tq780::legends {
namespace {

using testing::HasSubstr;

// The "-" sends the text to standard output. If the program is missing or fails, the result is
// empty, so a search for text in it fails instead of passing unnoticed.
std::string PdfText(const std::string& path) {
  QProcess text;
  text.start(QStringLiteral("pdftotext"), {QString::fromStdString(path), QStringLiteral("-")});
  if (!text.waitForFinished() || text.exitCode() != 0) return {};
  return text.readAllStandardOutput().toStdString();
}

// GoogleTest builds a new fixture for each test, so no test sees another's files. The layout has
// two labels of its own, one of them on a 2x2 block; the other keys show their numbers.
class MakeLegendsTest : public testing::Test {
 protected:
  MakeLegendsTest() {
    shop_.key(9).block = layout::Block::k2x2;
    shop_.key(9).label = "Total";
    shop_.key(4).label = "小計";
  }
  std::string Path(const char* name) { return dir_.filePath(QString(name)).toStdString(); }

  QTemporaryDir dir_;
  layout::Layout shop_;
};

TEST_F(MakeLegendsTest, PrintsAKeyTableOrALayoutFile) {
  struct Case {
    const char* name;
    const char* codepage;
  };
  // A key table's Chinese labels need their code page to be read.
  for (const Case& c : {Case{"shop.toml", nullptr}, Case{"shop.bin", "cp950"}}) {
    std::optional<layout::CodePage> codepage;
    if (c.codepage) codepage = layout::LayoutCodePage(c.codepage);
    // The same code page serves for writing here and for reading in the job.
    ASSERT_TRUE(layout::WriteLayoutFile(Path(c.name), shop_, codepage).ok()) << c.name;
    LegendsJob job{Path(c.name), Path("sheet.pdf"), codepage, {}};
    // A fixed date can be searched for in the text. The title stays empty, so the file's name is
    // printed in its place.
    job.options.date = "2026-12-24";
    const LegendsDone done = MakeLegends(job);
    ASSERT_TRUE(done.ok()) << done.error;
    // 84 keys less the three others under the 2x2 block.
    EXPECT_EQ(done.pieces, 81u) << c.name;
    EXPECT_EQ(done.pages, 1u) << c.name;
    const std::string text = PdfText(job.output_path);
    for (const std::string expected : {"Total", "小計", "84", "2026-12-24", c.name}) {
      EXPECT_THAT(text, HasSubstr(expected)) << c.name;
    }
  }
}

TEST_F(MakeLegendsTest, SkippedNumbersAreNotCounted) {
  ASSERT_TRUE(layout::WriteLayoutFile(Path("shop.toml"), shop_).ok());
  LegendsJob job{Path("shop.toml"), Path("sheet.pdf"), std::nullopt, {}};
  job.options.skip_numbered = true;
  const LegendsDone done = MakeLegends(job);
  ASSERT_TRUE(done.ok()) << done.error;
  // Of the 81 pieces only "Total" and "小計" are not numbered.
  EXPECT_EQ(done.pieces, 2u);
}

TEST_F(MakeLegendsTest, ReportsWhatItCannotPrint) {
  ASSERT_TRUE(layout::WriteLayoutFile(Path("shop.toml"), shop_).ok());
  ASSERT_TRUE(layout::WriteLayoutFile(Path("TQ780.KEY"), shop_).ok());
  {
    // The inner scope closes the file, and so flushes it, before a job reads it. Key 84 is the
    // last of the grid, so a 2x2 block there has no room.
    QFile blocks(dir_.filePath("past.toml"));
    ASSERT_TRUE(blocks.open(QIODevice::WriteOnly));
    blocks.write(
        "format = \"tq780-layout 1\"\ncodepage = \"cp1252\"\n\n"
        "[[key]]\nnumber = 84\nlabel = \"x\"\nblock = \"2x2\"\n");
  }
  using Fault = LegendsDone::Fault;
  struct Case {
    std::string layout, output;
    double pitch;
    Fault fault;
    const char* error;
  };
  // The first four fail on the input and the last two at planning; only the missing directory gets
  // as far as writing.
  const Case cases[] = {
      {Path("TQ780.KEY"), Path("a.pdf"), 19, Fault::kFile, "no labels"},
      {Path("none.toml"), Path("a.pdf"), 19, Fault::kFile, "none.toml"},
      {Path("shop.txt"), Path("a.pdf"), 19, Fault::kFile, "shop.txt"},
      {Path("past.toml"), Path("a.pdf"), 19, Fault::kFile, "84"},
      {Path("shop.toml"), Path("no/such/a.pdf"), 19, Fault::kFile, "no/such/a.pdf"},
      {Path("shop.toml"), Path("a.pdf"), 200, Fault::kSheet, "too small"},
      {Path("shop.toml"), Path("a.pdf"), 0, Fault::kSheet, "pitch"},
  };
  for (const Case& c : cases) {
    LegendsJob job{c.layout, c.output, std::nullopt, {}};
    job.options.pitch_mm = c.pitch;
    const LegendsDone done = MakeLegends(job);
    EXPECT_EQ(done.fault, c.fault) << c.layout;
    EXPECT_THAT(done.error, HasSubstr(c.error)) << c.layout;
    // Several cases share a.pdf, so a file left by one would also show up in the next.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(c.output))) << c.layout;
  }
}

}  // namespace
}  // namespace tq780::legends
