// SPDX-License-Identifier: GPL-3.0-or-later
// Checks over the button faces and the pictures: lookup by id, labels and mnemonics, and SVG
// files that exist, parse, keep to the 16-colour palette and sit on the pixel grid.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRegularExpression>
#include <QSvgRenderer>

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/win_types.h"
#include "gui/button_faces.h"
#include "gui/dialog_template.h"

namespace {

// Qt needs an application object before it renders.
class QtEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    static int argc = 1;
    static char name[] = "test_resources";
    static char* argv[] = {name, nullptr};
    app_ = new QGuiApplication(argc, argv);
  }
  void TearDown() override { delete app_; }

 private:
  QGuiApplication* app_ = nullptr;
};
const auto* const kQt = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// ":/resources/x.svg" is the file resources/x.svg of the source tree.
std::string SourcePath(const std::string& resourcePath) {
  EXPECT_EQ(resourcePath.rfind(":/", 0), 0u) << resourcePath;
  return std::string(VOK_SOURCE_DIR) + "/" + resourcePath.substr(2);
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

const std::set<QRgb>& Palette() {
  static const std::set<QRgb> palette = {
      0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFFC0C0C0, 0xFF800000, 0xFFFF0000, 0xFF808000, 0xFFFFFF00,
      0xFF008000, 0xFF00FF00, 0xFF008080, 0xFF00FFFF, 0xFF000080, 0xFF0000FF, 0xFF800080, 0xFFFF00FF,
  };
  return palette;
}

QImage Render(const std::string& path, QSize size) {
  QSvgRenderer renderer(QString::fromStdString(path));
  QImage image(size, QImage::Format_ARGB32);
  image.fill(Qt::transparent);
  QPainter painter(&image);
  renderer.render(&painter);
  return image;
}

// A picture is good when it parses, names only palette colours, and drawn at its own size gives
// only palette colours and clear pixels: every edge lies on the pixel grid.
void ExpectGoodPicture(const std::string& path, QSize size) {
  SCOPED_TRACE(path);
  const std::string text = ReadFile(path);
  ASSERT_FALSE(text.empty()) << "missing or empty";
  QSvgRenderer renderer(QString::fromStdString(path));
  ASSERT_TRUE(renderer.isValid());
  EXPECT_EQ(renderer.defaultSize(), size);

  const QRegularExpression colour("#([0-9A-Fa-f]{6})\\b");
  auto it = colour.globalMatch(QString::fromStdString(text));
  int colours = 0;
  while (it.hasNext()) {
    const QRgb rgb = 0xFF000000u | it.next().captured(1).toUInt(nullptr, 16);
    EXPECT_TRUE(Palette().count(rgb)) << "colour #" << std::hex << (rgb & 0xFFFFFF);
    ++colours;
  }
  EXPECT_GT(colours, 1);
  for (const char* banned : {"rgb(", "Gradient", "opacity", "<text", "<image"})
    EXPECT_EQ(text.find(banned), std::string::npos) << banned;

  const QImage image = Render(path, size);
  int stray = 0, drawn = 0;
  for (int y = 0; y < image.height(); ++y)
    for (int x = 0; x < image.width(); ++x) {
      const QRgb p = image.pixel(x, y);
      if (qAlpha(p) == 0) continue;
      ++drawn;
      if (!Palette().count(p)) ++stray;
    }
  EXPECT_EQ(stray, 0) << "pixels off the palette (blended edges)";
  EXPECT_GT(drawn, size.width() * size.height() / 8) << "picture nearly empty";
}

struct FaceCase {
  int id;
  const char* label;  // English, '&' before the underlined letter
  bool pressedPicture;
  bool library;
};
const FaceCase kFaceCases[] = {
    {99, "E&xit", true, false},      {101, "&Options", false, false},
    {102, "&Empty", true, false},    {104, "&Recover", false, false},
    {105, "&Help", false, false},    {106, "&Set\nDir", false, false},
    {405, "&Make\nDir", false, false}, {408, "&About", false, false},
    {1, "OK", false, true},          {2, "&Cancel", false, true},
    {998, "&Help", false, true},
};

TEST(ButtonFaces, LookupByIdGivesLabelMnemonicAndPictures) {
  for (const FaceCase& c : kFaceCases) {
    SCOPED_TRACE(c.id);
    const ButtonFace* face = FindButtonFace(c.id);
    ASSERT_NE(face, nullptr);
    EXPECT_EQ(face->id, c.id);
    EXPECT_STREQ(face->label.text, c.label);
    EXPECT_STREQ(face->label.context, "button");
    ASSERT_NE(face->picture, nullptr);
    EXPECT_EQ(face->pressedPicture != nullptr, c.pressedPicture);
    if (face->pressedPicture) {
      EXPECT_STRNE(face->pressedPicture, face->picture);
    }
    EXPECT_EQ(face->libraryFace, c.library);
  }
  EXPECT_EQ(AllButtonFaces().size(), std::size(kFaceCases));
  for (int missing : {0, 100, 103, 107, 401, 999, 1099, 3099})
    EXPECT_EQ(FindButtonFace(missing), nullptr) << missing;
}

// Every picture button of every template has a face. Its text only says whether it takes the
// mnemonic its face's label underlines (kFaceMnemonic), or none ("Button", or OK's ""): the letter
// is written once, in the label.
TEST(ButtonFaces, EveryTemplateButtonHasAMatchingFace) {
  for (const DialogTemplate& t : AllDialogTemplates())
    for (const ControlTemplate& c : t.controls) {
      std::string cls = c.className;
      for (char& ch : cls) ch = static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
      if (cls != "borbtn") continue;
      SCOPED_TRACE(std::string(t.name) + " " + std::to_string(c.id));
      const ButtonFace* face = FindButtonFace(c.id);
      ASSERT_NE(face, nullptr);
      const std::string text = c.text.text;
      EXPECT_TRUE(text == kFaceMnemonic || text == kNoMnemonic || text.empty()) << text;
      if (text == kFaceMnemonic) {
        EXPECT_NE(std::string(face->label.text).find('&'), std::string::npos);
      }
    }
}

TEST(Pictures, ButtonPicturesExistAndAreClean) {
  std::set<std::string> pictures;
  for (const ButtonFace& face : AllButtonFaces()) {
    pictures.insert(face.picture);
    if (face.pressedPicture) pictures.insert(face.pressedPicture);
  }
  for (const std::string& p : pictures) ExpectGoodPicture(SourcePath(p), QSize(30, 30));
}

TEST(Pictures, IconsExistAndAreClean) {
  for (int n = 1; n <= 6; ++n)
    ExpectGoodPicture(SourcePath(":/resources/icons/VOK" + std::to_string(n) + ".svg"), QSize(32, 32));
  // The icon controls of the templates name an icon that exists.
  for (const DialogTemplate& t : AllDialogTemplates())
    for (const ControlTemplate& c : t.controls)
      if ((c.style & 0xF) == SS_ICON && std::string(c.className) == "STATIC") {
        EXPECT_FALSE(ReadFile(SourcePath(std::string(":/resources/icons/") + c.text.text + ".svg")).empty())
            << t.name << " " << c.text;
      }
}

// The six fill states, and each pressed face against its normal one, must be told apart.
TEST(Pictures, DistinctPictures) {
  std::vector<QImage> icons;
  for (int n = 1; n <= 6; ++n)
    icons.push_back(Render(SourcePath(":/resources/icons/VOK" + std::to_string(n) + ".svg"), QSize(32, 32)));
  for (std::size_t i = 0; i < icons.size(); ++i)
    for (std::size_t j = i + 1; j < icons.size(); ++j)
      EXPECT_NE(icons[i], icons[j]) << "VOK" << i + 1 << " and VOK" << j + 1;
  for (const ButtonFace& face : AllButtonFaces()) {
    if (!face.pressedPicture) continue;
    EXPECT_NE(Render(SourcePath(face.picture), QSize(30, 30)),
              Render(SourcePath(face.pressedPicture), QSize(30, 30)))
        << face.id;
  }
}

}  // namespace
