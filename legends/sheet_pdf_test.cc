// The sheet as a PDF file, read back with poppler's tools as another program sees it: the
// text with its places (pdftotext -bbox), the fonts (pdffonts) and the drawn cut lines
// (pdftocairo -svg).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <cstdio>
#include <regex>
#include <sstream>
#include <string>

#include "legends/paper.h"
#include "legends/sheet_painter.h"

namespace tq780::legends {
namespace {

using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr double kPointsPerMm = 72 / 25.4;

std::string Shell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  EXPECT_EQ(pclose(pipe), 0) << command;
  return out;
}

struct Box {
  double x0, y0, x1, y1;  // points from the page's top-left corner
  double width() const { return x1 - x0; }
  double height() const { return y1 - y0; }
  bool Holds(const Box& inner) const {
    return inner.x0 >= x0 && inner.x1 <= x1 && inner.y0 >= y0 && inner.y1 <= y1;
  }
};

struct Word {
  std::string text;
  Box box;
};

struct Page {
  double width = 0, height = 0;
  std::vector<Word> words;
  std::vector<Box> squares;  // the cut lines
};

std::vector<Page> Read(const std::string& pdf) {
  std::vector<Page> pages;
  const std::string html = Shell("pdftotext -bbox '" + pdf + "' -");
  static const std::regex kPage(R"re(<page width="([\d.]+)" height="([\d.]+)">)re");
  static const std::regex kWord(
      R"re(<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  static const std::regex kAny(R"re(<page [^>]*>|<word [^>]*>[^<]*</word>)re");
  for (std::sregex_iterator it(html.begin(), html.end(), kAny), end; it != end; ++it) {
    const std::string tag = it->str();
    std::smatch m;
    if (std::regex_match(tag, m, kPage)) {
      pages.push_back({std::stod(m[1]), std::stod(m[2]), {}, {}});
    } else if (std::regex_match(tag, m, kWord) && !pages.empty()) {
      pages.back().words.push_back(
          {m[5], {std::stod(m[1]), std::stod(m[2]), std::stod(m[3]), std::stod(m[4])}});
    }
  }
  // Each stroked rectangle as cairo writes it: four corners in the page's user units, scaled
  // to points by the path's matrix.
  static const std::regex kSquare(
      R"re(<path style="fill:none;stroke-width:([\d.]+);[^"]*" d="M ([\d.]+) ([\d.]+) L ([\d.]+) ([\d.]+) L ([\d.]+) ([\d.]+) L ([\d.]+) ([\d.]+) Z[^"]*" transform="matrix\(([\d.]+),0,0,([\d.]+),0,0\)"/>)re");
  for (size_t page = 0; page < pages.size(); ++page) {
    const std::string svg = Shell("pdftocairo -svg -f " + std::to_string(page + 1) + " -l " +
                                  std::to_string(page + 1) + " '" + pdf + "' -");
    for (std::sregex_iterator it(svg.begin(), svg.end(), kSquare), end; it != end; ++it) {
      const std::smatch& m = *it;
      const double sx = std::stod(m[10]), sy = std::stod(m[11]);
      EXPECT_NEAR(std::stod(m[1]) * sx, 0.1 * kPointsPerMm, 0.01) << "a thin cut line";
      double x[4], y[4];
      for (int k = 0; k < 4; ++k) {
        x[k] = std::stod(m[2 + 2 * k]) * sx;
        y[k] = std::stod(m[3 + 2 * k]) * sy;
      }
      pages[page].squares.push_back(
          {std::min({x[0], x[1], x[2], x[3]}), std::min({y[0], y[1], y[2], y[3]}),
           std::max({x[0], x[1], x[2], x[3]}), std::max({y[0], y[1], y[2], y[3]})});
    }
  }
  return pages;
}

std::vector<std::string> Texts(const Page& page) {
  std::vector<std::string> texts;
  for (const Word& w : page.words) texts.push_back(w.text);
  return texts;
}

// The square whose label holds this word.
const Box* SquareOf(const Page& page, const std::string& word) {
  for (const Word& w : page.words) {
    if (w.text != word) continue;
    for (const Box& square : page.squares) {
      if (square.Holds(w.box)) return &square;
    }
  }
  return nullptr;
}

class SheetPdf : public testing::Test {
 protected:
  // A shop's layout: keys 9, 10, 16 and 17 merged into one 2 x 2 key, a long label, an
  // ampersand and a Chinese label; the other keys keep their numbers.
  SheetPdf() {
    for (int i = 0; i < 84; ++i) {
      if (i == 9 || i == 15 || i == 16) continue;  // under the 2 x 2 key
      LegendPiece piece{i / 7, i % 7, 1, 1, std::to_string(i + 1), true};
      if (i == 8) piece = {1, 1, 2, 2, "Total", false};
      if (i == 29) piece.label = "Amount Due Including Sales Tax";
      if (i == 2) piece.label = "Cash && Carry";
      if (i == 3) piece.label = "小計";
      if (i == 2 || i == 3 || i == 29) piece.numbered = false;
      pieces_.push_back(piece);
    }
    options_.title = "shop.bin";
    options_.date = "2026-12-24";
  }
  std::string Write() {
    const std::string path = dir_.filePath(QStringLiteral("legends.pdf")).toStdString();
    EXPECT_EQ(WriteSheetPdf(QString::fromStdString(path), pieces_, options_).toStdString(), "");
    return path;
  }

  QTemporaryDir dir_;
  std::vector<LegendPiece> pieces_;
  SheetOptions options_;
};

TEST_F(SheetPdf, EveryKeyOnOneLandscapeA4PageAtItsRealSize) {
  const std::string pdf = Write();
  const std::vector<Page> pages = Read(pdf);
  ASSERT_EQ(pages.size(), 1u);
  const Page& page = pages[0];
  EXPECT_NEAR(page.width, 297 * kPointsPerMm, 1);
  EXPECT_NEAR(page.height, 210 * kPointsPerMm, 1);

  // One square per key, and one for the 2 x 2 key: 19 mm less 1.5 mm on each side.
  ASSERT_EQ(page.squares.size(), 81u);
  int single = 0;
  for (const Box& square : page.squares) {
    if (std::abs(square.width() - 16 * kPointsPerMm) < 0.05 &&
        std::abs(square.height() - 16 * kPointsPerMm) < 0.05) {
      ++single;
    }
  }
  EXPECT_EQ(single, 80);
  const Box* total = SquareOf(page, "Total");
  ASSERT_TRUE(total);
  EXPECT_NEAR(total->width(), 35 * kPointsPerMm, 0.05);
  EXPECT_NEAR(total->height(), 35 * kPointsPerMm, 0.05);
  // It lies where keys 9 and 17 are: the grid of 228 mm is centred on the page.
  EXPECT_NEAR(total->x0, (10 + (277 - 228) / 2.0 + 19 + 1.5) * kPointsPerMm, 0.05);
  EXPECT_NEAR(total->y0, (10 + 19 + 1.5) * kPointsPerMm, 0.05);
  // Neighbouring keys are one pitch apart.
  const Box* key1 = SquareOf(page, "1");
  const Box* key8 = SquareOf(page, "8");
  ASSERT_TRUE(key1 && key8);
  EXPECT_NEAR(key8->x0 - key1->x0, 19 * kPointsPerMm, 0.05);
}

TEST_F(SheetPdf, LabelsAreWholeInTheirSquares) {
  const std::vector<Page> pages = Read(Write());
  ASSERT_EQ(pages.size(), 1u);
  const Page& page = pages[0];
  const auto texts = Texts(page);
  // The long label is wrapped, not cut: every word is in key 30's square.
  const Box* key30 = SquareOf(page, "Amount");
  ASSERT_TRUE(key30);
  for (const char* word : {"Amount", "Due", "Including", "Sales", "Tax"}) {
    EXPECT_EQ(SquareOf(page, word), key30) << word;
  }
  // Key 30 stands right of key 23.
  const Box* key23 = SquareOf(page, "23");
  ASSERT_TRUE(key23);
  EXPECT_NEAR(key30->x0 - key23->x0, 19 * kPointsPerMm, 0.05);
  EXPECT_NEAR(key30->y0, key23->y0, 0.05);
  // "&&" prints as one ampersand.
  EXPECT_THAT(texts, Contains("&amp;"));
  EXPECT_THAT(texts, Not(Contains(HasSubstr("&amp;&amp;"))));
  EXPECT_EQ(SquareOf(page, "&amp;"), SquareOf(page, "Carry"));
  EXPECT_EQ(SquareOf(page, "Cash"), SquareOf(page, "Carry"));
  EXPECT_THAT(texts, Contains("小計"));
  EXPECT_TRUE(SquareOf(page, "小計"));
  // Numbered keys print their numbers; the covered keys of the block print nothing.
  for (const char* number : {"1", "2", "5", "84"}) EXPECT_THAT(texts, Contains(number));
  for (const char* covered : {"10", "16", "17", "9"}) EXPECT_THAT(texts, Not(Contains(covered)));
  // The footer, below the squares.
  EXPECT_THAT(texts, Contains("shop.bin"));
  EXPECT_THAT(texts, Contains("2026-12-24"));
}

TEST_F(SheetPdf, FontsAreEmbeddedAndChineseHasAChineseFace) {
  const std::string fonts = Shell("pdffonts '" + Write() + "'");
  std::istringstream lines(fonts);
  std::string line;
  int listed = 0;
  bool latin = false;
  bool chinese = false;
  std::getline(lines, line);  // heading
  std::getline(lines, line);  // rule
  while (std::getline(lines, line)) {
    ++listed;
    // The columns emb, sub and uni: embedded, and mapped back to Unicode.
    EXPECT_THAT(line, testing::ContainsRegex(" yes +(yes|no) +yes ")) << line;
    if (line.find("LiberationSans") != std::string::npos) latin = true;
    if (line.find("WenQuanYi") != std::string::npos) chinese = true;
  }
  EXPECT_GE(listed, 2);
  // The Latin labels in the face the sheet asks for, whatever else the machine has.
  EXPECT_TRUE(latin) << fonts;
  EXPECT_TRUE(chinese) << fonts;
}

TEST_F(SheetPdf, NumberedKeysCanBeLeftOut) {
  options_.skip_numbered = true;
  const std::vector<Page> pages = Read(Write());
  ASSERT_EQ(pages.size(), 1u);
  EXPECT_EQ(pages[0].squares.size(), 4u);
  for (const Word& w : pages[0].words) {
    if (w.text == "2026-12-24") continue;
    EXPECT_FALSE(std::regex_match(w.text, std::regex("[0-9]+"))) << w.text;
  }
}

TEST_F(SheetPdf, SmallPaperTakesSeveralPagesOfItsOwnSize) {
  options_.paper = *ParsePaper("100x150");
  const std::vector<Page> pages = Read(Write());
  // 80 mm takes four columns and 130 mm six rows: three bands of columns, two of rows.
  ASSERT_EQ(pages.size(), 6u);
  size_t squares = 0;
  for (size_t i = 0; i < pages.size(); ++i) {
    EXPECT_NEAR(pages[i].width, 100 * kPointsPerMm, 1);
    EXPECT_NEAR(pages[i].height, 150 * kPointsPerMm, 1);
    EXPECT_THAT(Texts(pages[i]), Contains(std::to_string(i + 1) + "/6"));
    squares += pages[i].squares.size();
  }
  EXPECT_EQ(squares, 81u);
}

TEST_F(SheetPdf, AFailedWriteLeavesTheOldFile) {
  const QString path = dir_.filePath(QStringLiteral("legends.pdf"));
  ASSERT_EQ(WriteSheetPdf(path, pieces_, options_), QString());
  const std::string before = Shell("pdftotext '" + path.toStdString() + "' -");
  options_.pitch_mm = 0;
  EXPECT_THAT(WriteSheetPdf(path, pieces_, options_).toStdString(), HasSubstr("pitch"));
  EXPECT_EQ(Shell("pdftotext '" + path.toStdString() + "' -"), before);
  EXPECT_THAT(
      WriteSheetPdf(dir_.filePath(QStringLiteral("no/such/folder.pdf")), pieces_, SheetOptions{})
          .toStdString(),
      HasSubstr("cannot write"));
}

}  // namespace
}  // namespace tq780::legends
