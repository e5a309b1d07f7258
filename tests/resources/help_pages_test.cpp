// SPDX-License-Identifier: GPL-3.0-or-later
// Checks over the help pages: each page reads as rich text, and every link, anchor and picture
// it names is there.
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFragment>
#include <QUrl>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

namespace {

const std::string kHelpDir = std::string(VOK_SOURCE_DIR) + "/resources/help/";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

struct Page {
  std::set<std::string> anchors;  // names a link can point to
  std::set<std::string> links;    // hrefs of the page's links
  std::set<std::string> images;   // sources of its pictures
  std::string plainText;
};

Page ReadPage(const std::string& file) {
  const std::string html = ReadFile(kHelpDir + file);
  EXPECT_FALSE(html.empty()) << file;
  QTextDocument doc;
  doc.setHtml(QString::fromStdString(html));
  Page page;
  page.plainText = doc.toPlainText().toStdString();
  for (QTextBlock block = doc.begin(); block.isValid(); block = block.next())
    for (auto it = block.begin(); !it.atEnd(); ++it) {
      const QTextCharFormat format = it.fragment().charFormat();
      for (const QString& name : format.anchorNames()) page.anchors.insert(name.toStdString());
      if (format.isAnchor() && !format.anchorHref().isEmpty()) page.links.insert(format.anchorHref().toStdString());
      if (format.isImageFormat()) page.images.insert(format.toImageFormat().name().toStdString());
    }
  return page;
}

const char* const kPages[] = {"index.html", "options.html", "dirsetup.html"};

TEST(Help, LinksAnchorsAndPicturesResolve) {
  std::map<std::string, Page> pages;
  for (const char* file : kPages) pages[file] = ReadPage(file);
  for (const auto& [file, page] : pages) {
    SCOPED_TRACE(file);
    EXPECT_GT(page.plainText.size(), 500u);
    for (const std::string& src : page.images) {
      // Pictures come from the embedded resources: qrc:/resources/... is resources/... here.
      ASSERT_EQ(src.rfind("qrc:/resources/", 0), 0u) << src;
      EXPECT_FALSE(ReadFile(std::string(VOK_SOURCE_DIR) + "/" + src.substr(5)).empty()) << src;
    }
    for (const std::string& href : page.links) {
      const QUrl url(QString::fromStdString(href));
      ASSERT_TRUE(url.isRelative()) << href;  // the help window never leaves its own pages
      const std::string target = url.path().isEmpty() ? file : url.path().toStdString();
      ASSERT_TRUE(pages.count(target)) << href;
      if (url.hasFragment()) {
        EXPECT_TRUE(pages[target].anchors.count(url.fragment().toStdString())) << href;
      }
    }
  }
}

TEST(Help, IndexShowsTheSixIconsAndReachesBothTopics) {
  const Page index = ReadPage("index.html");
  for (int n = 1; n <= 6; ++n)
    EXPECT_TRUE(index.images.count("qrc:/resources/icons/VOK" + std::to_string(n) + ".svg")) << n;
  EXPECT_TRUE(index.links.count("options.html"));
  EXPECT_TRUE(index.links.count("dirsetup.html"));
  // Each switch of the Options dialog is explained on its topic page.
  const Page options = ReadPage("options.html");
  for (const char* name : {"Delete Options", "Recoverable", "Warn - Delete", "Warn - Recover", "Warn - Empty", "Make Dir"})
    EXPECT_NE(options.plainText.find(name), std::string::npos) << name;
}

}  // namespace
