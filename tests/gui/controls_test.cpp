// SPDX-License-Identifier: GPL-3.0-or-later
// The controls: list boxes byte for byte, radio groups, the edit box that does not scroll, and
// the picture buttons' faces.
#include <gtest/gtest.h>

#include <QApplication>
#include <QHelpEvent>
#include <QImage>
#include <QLineEdit>
#include <QListView>
#include <QStyle>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>

#include "gui_support.h"
#include "platform/window.h"
#include "gui/button_faces.h"
#include "resources/ids.h"

namespace {

class ControlTest : public ShownMainWindowTest {
 protected:
  void SetUp() override {
    ShownMainWindowTest::SetUp();
    list_ = GetDlgItem(window_, IDC_LIST);
  }
  void Add(const std::string& text) {
    SendMessage(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
  }
  std::vector<std::string> Items() {
    std::vector<std::string> items;
    LRESULT n = SendMessage(list_, LB_GETCOUNT, 0, 0);
    for (int i = 0; i < n; ++i) items.push_back(ListBoxText(list_, i));
    return items;
  }
  std::vector<int> Selected() {
    std::vector<int> indices(512, -1);
    LRESULT n = SendMessage(list_, LB_GETSELITEMS, 512, reinterpret_cast<LPARAM>(indices.data()));
    indices.resize(static_cast<std::size_t>(std::max<LRESULT>(n, 0)));
    return indices;
  }
  std::vector<UINT> Notifications() {
    std::vector<UINT> codes;
    for (const Message& m : RecordedOf(WM_COMMAND))
      if ((m.wParam & 0xFFFF) == IDC_LIST) codes.push_back(HIWORD(m.lParam));
    return codes;
  }
  QListView* View() { return static_cast<QListView*>(Widget(list_)); }
  QModelIndex Row(int index) { return View()->model()->index(index, 0); }
  // Where the item is drawn: the list shows what was added once the event loop has run.
  QPoint ItemCentre(int index) {
    Pump();
    return View()->visualRect(Row(index)).center();
  }
  QWidget* Viewport() { return View()->viewport(); }

  HWND list_ = nullptr;
};

TEST_F(ControlTest, ListSortsByBytesAndGivesTextsBackUnchanged) {
  const std::string latin1 = "/tmp/caf\xe9.txt";  // not UTF-8: shown as best it can be
  const std::string utf8 = "/tmp/caf\xc3\xa9.txt";
  for (const std::string& text : {std::string("/b/z"), latin1, std::string("/B/a"), utf8, std::string("/b/a")}) Add(text);
  EXPECT_EQ(Items(), (std::vector<std::string>{"/B/a", "/b/a", "/b/z", utf8, latin1}));
  EXPECT_EQ(SendMessage(list_, LB_GETTEXTLEN, 4, 0), static_cast<LRESULT>(latin1.size()));
  EXPECT_EQ(SendMessage(list_, LB_GETTEXTLEN, 5, 0), LB_ERR);
  EXPECT_EQ(Row(3).data().toString(), QString::fromUtf8("/tmp/caf\xc3\xa9.txt"));
  EXPECT_TRUE(Row(4).data().toString().startsWith(QStringLiteral("/tmp/caf")));

  SendMessage(list_, LB_RESETCONTENT, 0, 0);
  EXPECT_EQ(SendMessage(list_, LB_GETCOUNT, 0, 0), 0);
  EXPECT_TRUE(Notifications().empty());  // what messages change is nobody's click
}

TEST_F(ControlTest, ListSelectionComesBackInAscendingOrder) {
  for (const char* text : {"/a", "/b", "/c", "/d", "/e"}) Add(text);
  EXPECT_EQ(SendMessage(list_, LB_GETSELCOUNT, 0, 0), 0);
  SendMessage(list_, LB_SETSEL, 1, 3);
  SendMessage(list_, LB_SETSEL, 1, 0);
  SendMessage(list_, LB_SETSEL, 1, 4);
  EXPECT_EQ(Selected(), (std::vector<int>{0, 3, 4}));
  EXPECT_EQ(SendMessage(list_, LB_GETSELCOUNT, 0, 0), 3);
  std::vector<int> room(2, -1);  // a short buffer takes the first ones only
  EXPECT_EQ(SendMessage(list_, LB_GETSELITEMS, 2, reinterpret_cast<LPARAM>(room.data())), 2);
  EXPECT_EQ(room, (std::vector<int>{0, 3}));
  SendMessage(list_, LB_SETSEL, 0, -1);
  EXPECT_TRUE(Selected().empty());
}

TEST_F(ControlTest, ClicksSelectShiftAndCtrlExtendAndTheListNotifies) {
  for (const char* text : {"/a", "/b", "/c", "/d", "/e"}) Add(text);
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(1));
  EXPECT_EQ(Selected(), (std::vector<int>{1}));
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ShiftModifier, ItemCentre(3));
  EXPECT_EQ(Selected(), (std::vector<int>{1, 2, 3}));
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::ControlModifier, ItemCentre(2));
  EXPECT_EQ(Selected(), (std::vector<int>{1, 3}));
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(4));
  EXPECT_EQ(Selected(), (std::vector<int>{4}));
  std::vector<UINT> codes = Notifications();
  ASSERT_FALSE(codes.empty());
  EXPECT_TRUE(std::all_of(codes.begin(), codes.end(), [](UINT c) { return c == LBN_SELCHANGE; }));

  Recorded().clear();
  QTest::mouseClick(Viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(0));  // a double click's first press
  QTest::mouseDClick(Viewport(), Qt::LeftButton, Qt::NoModifier, ItemCentre(0));
  codes = Notifications();
  ASSERT_FALSE(codes.empty());
  EXPECT_EQ(codes.back(), LBN_DBLCLK);
}

// Paths too long for the list are cut from the left: the file's name shows, so files that differ
// only in their names never look alike. The whole path is in the entry's tooltip, as plain text.
TEST_F(ControlTest, LongPathsShowTheirFileNamesAndTheWholePathInATooltip) {
  const std::string directory = "/tmp/a-directory-with-a-name-long-enough-to-fill-the-list-on-its-own/";
  std::vector<std::string> paths;
  for (const char* name : {"report-01-with-a-long-name.txt", "report-02-with-a-long-name.txt",
                           "report-03-with-a-long-name.txt", "<b>report-04</b>-with-a-long-name.txt"}) {
    paths.push_back(directory + name);
    Add(paths.back());
  }
  QListView* view = View();
  Pump();  // the view lays its items out later
  QImage shown = view->viewport()->grab().toImage();
  const int count = view->model()->rowCount();
  ASSERT_EQ(count, 4);
  for (int i = 0; i < count; ++i) {
    ASSERT_GT(view->fontMetrics().horizontalAdvance(Row(i).data().toString()), view->viewport()->width());
    QImage row = shown.copy(view->visualRect(Row(i)));
    for (int j = 0; j < i; ++j) {
      EXPECT_NE(row, shown.copy(view->visualRect(Row(j)))) << i << " looks like " << j;
    }
  }

  for (int i = 0; i < count; ++i) {
    const QPoint at = ItemCentre(i);
    QHelpEvent help(QEvent::ToolTip, at, view->viewport()->mapToGlobal(at));
    QApplication::sendEvent(view->viewport(), &help);
    QTextDocument tip;
    tip.setHtml(QToolTip::text());
    EXPECT_EQ(tip.toPlainText().toStdString(), ListBoxText(list_, i));
  }
  QToolTip::hideText();
}

// How well the darkest ink in a region stands out from the region's commonest colour.
double InkContrast(const QImage& image, const QRect& region) {
  std::map<QRgb, int> counts;
  QRgb darkest = qRgb(255, 255, 255);
  for (int y = region.top(); y <= region.bottom(); ++y) {
    for (int x = region.left(); x <= region.right(); ++x) {
      QRgb pixel = image.pixel(x, y) | 0xFF000000u;
      ++counts[pixel];
      if (Luminance(pixel) < Luminance(darkest)) darkest = pixel;
    }
  }
  auto fewer = [](const auto& a, const auto& b) { return a.second < b.second; };
  QRgb background = std::max_element(counts.begin(), counts.end(), fewer)->first;
  return (Luminance(background) + 0.05) / (Luminance(darkest) + 0.05);
}

// Behind a dialog a window is disabled; its texts must stay readable on the dialogs' grey.
TEST_F(ControlTest, DisabledTextsStayReadable) {
  HWND options = CtlCreateDialog(nullptr, "OPTIONS", nullptr, RecordingProc);
  ASSERT_NE(options, nullptr);
  ShowWindow(options, SW_SHOWNORMAL);
  SetDlgItemText(window_, IDC_DIRECTORY_LABEL, "/home/user/bin");
  SetDlgItemText(options, IDC_OPTIONS_DIRECTORY, "/home/user/bin");
  Add("/home/user/report.txt");
  EnableWindow(window_, false);
  EnableWindow(options, false);
  Pump();
  auto radioLabel = [](QWidget* w) {
    int indicator = w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + 4;
    return QRect(indicator, 0, w->width() - indicator, w->height());
  };
  auto firstItem = [](QWidget* w) {
    auto* view = static_cast<QListView*>(w);
    return view->visualRect(view->model()->index(0, 0)).translated(view->viewport()->pos());
  };
  auto whole = [](QWidget* w) { return w->rect(); };
  struct Case {
    HWND window;
    int id;
    std::function<QRect(QWidget*)> text;  // where the control's text is
  };
  const Case cases[] = {
      {options, IDC_RECOVERABLE, radioLabel},
      {options, IDC_OPTIONS_DIRECTORY, whole},
      {window_, IDC_DIRECTORY_LABEL, whole},
      {window_, IDC_LIST, firstItem},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    QWidget* control = Widget(GetDlgItem(c.window, c.id));
    ASSERT_FALSE(control->isEnabled());
    QImage image = control->grab().toImage();
    EXPECT_GE(InkContrast(image, c.text(control).intersected(image.rect())), 4.5);
  }
  DestroyWindow(options);
}

// A dark desktop palette leaves VOK's windows in their own colours, every part readable on their
// grey: a radio's dot against its empty circle, its label, a label's text and a selected item.
TEST_F(ControlTest, UnderADarkPaletteEveryPartOfADialogStaysReadable) {
  const QPalette kept = QApplication::palette();
  QPalette dark(QColor(220, 220, 220), QColor(53, 53, 53), QColor(90, 90, 90), QColor(20, 20, 20),
                QColor(60, 60, 60), QColor(240, 240, 240), Qt::white, QColor(30, 30, 30), QColor(45, 45, 45));
  dark.setColor(QPalette::Highlight, QColor(42, 130, 218));
  QApplication::setPalette(dark);
  HWND options = CtlCreateDialog(nullptr, "OPTIONS", nullptr, RecordingProc);
  ASSERT_NE(options, nullptr);
  ShowWindow(options, SW_SHOWNORMAL);
  SetDlgItemText(options, IDC_OPTIONS_DIRECTORY, "/home/user/bin");
  DlgDirList(options, "/*.*", IDC_LIST, 0, DDL_EXCLUSIVE | DDL_DIRECTORY | DDL_DRIVES);
  SendDlgItemMessage(options, IDC_LIST, LB_SETCURSEL, 0, 0);
  Pump();

  QWidget* radio = Widget(GetDlgItem(options, IDC_RECOVERABLE));
  const int side = radio->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth);
  const QRect circle(0, (radio->height() - side) / 2, side, side);
  CheckRadioButton(options, IDC_DELETE, IDC_RECOVERABLE, IDC_DELETE);
  const QImage empty = radio->grab().toImage().copy(circle);
  CheckRadioButton(options, IDC_DELETE, IDC_RECOVERABLE, IDC_RECOVERABLE);
  const QImage dotted = radio->grab().toImage().copy(circle);
  double dot = 1;
  for (int y = 0; y < empty.height(); ++y)
    for (int x = 0; x < empty.width(); ++x) dot = std::max(dot, Contrast(empty.pixel(x, y), dotted.pixel(x, y)));
  EXPECT_GE(dot, 3.0) << "the radio's dot";

  auto radioLabel = [](QWidget* w) {
    int at = w->style()->pixelMetric(QStyle::PM_ExclusiveIndicatorWidth) + 4;
    return QRect(at, 0, w->width() - at, w->height());
  };
  auto selectedItem = [](QWidget* w) {
    auto* view = static_cast<QListView*>(w);
    return view->visualRect(view->model()->index(0, 0)).translated(view->viewport()->pos());
  };
  auto whole = [](QWidget* w) { return w->rect(); };
  struct Case {
    const char* what;
    int id;
    std::function<QRect(QWidget*)> part;
  };
  const Case cases[] = {
      {"a radio's label", IDC_DELETE, radioLabel},
      {"the directory shown", IDC_OPTIONS_DIRECTORY, whole},
      {"the selected entry", IDC_LIST, selectedItem},
  };
  for (const Case& c : cases) {
    QWidget* control = Widget(GetDlgItem(options, c.id));
    QImage image = control->grab().toImage();
    const QRect part = c.part(control).intersected(image.rect());
    ASSERT_FALSE(part.isEmpty()) << c.what;
    EXPECT_GE(TextContrast(image, part), 4.5) << c.what;
  }
  DestroyWindow(options);
  QApplication::setPalette(kept);
}

// A long directory is shortened in its label; the whole of it is in the label's tooltip.
TEST_F(ControlTest, AShortenedDirectoryShowsWholeInItsTooltip) {
  QWidget* label = Widget(GetDlgItem(window_, IDC_DIRECTORY_LABEL));
  const std::string longPath = "/home/user/" + std::string(120, 'x') + "/bin";
  SetDlgItemText(window_, IDC_DIRECTORY_LABEL, longPath);
  QTextDocument tip;
  tip.setHtml(label->toolTip());
  EXPECT_EQ(tip.toPlainText().toStdString(), longPath);
  EXPECT_FALSE(label->testAttribute(Qt::WA_TransparentForMouseEvents));  // it takes the hover
  SetDlgItemText(window_, IDC_DIRECTORY_LABEL, "/home/user/bin");
  EXPECT_TRUE(label->toolTip().isEmpty());
}

TEST_F(ControlTest, RadioButtonsAreGroupedFromOneGroupMarkToTheNext) {
  HWND options = CtlCreateDialog(nullptr, "OPTIONS", nullptr, RecordingProc);
  ASSERT_NE(options, nullptr);
  CheckRadioButton(options, IDC_DELETE, IDC_RECOVERABLE, IDC_RECOVERABLE);
  CheckRadioButton(options, IDC_WARN_DELETE_OFF, IDC_WARN_DELETE_ON, IDC_WARN_DELETE_ON);
  EXPECT_EQ(IsDlgButtonChecked(options, IDC_RECOVERABLE), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(options, IDC_DELETE), BST_UNCHECKED);

  // A click checks its button and unchecks the other of its pair only.
  QTest::mouseClick(Widget(GetDlgItem(options, IDC_DELETE)), Qt::LeftButton);
  EXPECT_EQ(IsDlgButtonChecked(options, IDC_DELETE), BST_CHECKED);
  EXPECT_EQ(IsDlgButtonChecked(options, IDC_RECOVERABLE), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(options, IDC_WARN_DELETE_ON), BST_CHECKED);
  std::vector<Message> commands = RecordedOf(WM_COMMAND);
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].wParam & 0xFFFF, static_cast<WPARAM>(IDC_DELETE));

  // An id outside the range checks nothing and leaves the pair unchecked.
  CheckRadioButton(options, IDC_WARN_DELETE_OFF, IDC_WARN_DELETE_ON, IDC_WARN_DELETE_OFF + 5);
  EXPECT_EQ(IsDlgButtonChecked(options, IDC_WARN_DELETE_ON), BST_UNCHECKED);
  EXPECT_EQ(IsDlgButtonChecked(options, IDC_WARN_DELETE_OFF), BST_UNCHECKED);
  DestroyWindow(options);
}

// The name box takes no more text than it shows. Once a letter is refused nothing more is taken,
// however narrow, until the user deletes something; and each refusal shows on the box.
TEST_F(ControlTest, TheNameBoxStopsAtTheFirstRefusedLetterUntilThereIsRoom) {
  HWND makeDir = CtlCreateDialog(nullptr, "MAKEDIR", nullptr, RecordingProc);
  ASSERT_NE(makeDir, nullptr);
  ShowWindow(makeDir, SW_SHOWNORMAL);
  auto* edit = static_cast<QLineEdit*>(Widget(GetDlgItem(makeDir, IDC_NEW_NAME)));
  const QColor plain = edit->palette().color(QPalette::Base);
  QTest::keyClicks(edit, "short");
  EXPECT_EQ(GetDlgItemText(makeDir, IDC_NEW_NAME, 80), "short");
  EXPECT_EQ(edit->palette().color(QPalette::Base), plain);  // nothing refused, nothing shown

  const char* const typedNames[] = {
      "a-rather-long-directory-name-tt-a-rather-long-directory-name-tt",
      "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWWiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii",
      "MMMMMMMMMMMMMMMMMMMMMMMMMMMMMM.txt",
  };
  for (const std::string typedName : typedNames) {
    SCOPED_TRACE(typedName);
    SetDlgItemText(makeDir, IDC_NEW_NAME, "");
    QTest::keyClicks(edit, QString::fromStdString(typedName));
    const std::string kept = GetDlgItemText(makeDir, IDC_NEW_NAME, 300);
    ASSERT_FALSE(kept.empty());
    EXPECT_LT(kept.size(), typedName.size());  // the box was too narrow for the whole name
    EXPECT_EQ(typedName.compare(0, kept.size(), kept), 0) << "not the start of what was typed: " << kept;
    EXPECT_LE(edit->fontMetrics().horizontalAdvance(edit->text()), edit->width());
    EXPECT_NE(edit->palette().color(QPalette::Base), plain);  // the refusal shows

    // Deleting makes room again: the last letter goes back in.
    QTest::keyClick(edit, Qt::Key_Backspace);
    QTest::keyClicks(edit, QString::fromStdString(kept.substr(kept.size() - 1)));
    EXPECT_EQ(GetDlgItemText(makeDir, IDC_NEW_NAME, 300), kept);
  }
  for (int i = 0; i < 100 && edit->palette().color(QPalette::Base) != plain; ++i) QTest::qWait(10);
  EXPECT_EQ(edit->palette().color(QPalette::Base), plain);  // the cue is brief
  SetDlgItemText(makeDir, IDC_NEW_NAME, "");
  EXPECT_EQ(GetDlgItemText(makeDir, IDC_NEW_NAME, 80), "");
  DestroyWindow(makeDir);
}

// The three faces of every picture button, drawn to files and read back.
class FaceTest : public ::testing::Test {
 protected:
  QImage Face(int id, int face) {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("vok-face-test-" + std::to_string(::getpid()) + ".png")).string();
    if (!Gui().SaveButtonFaceImage(id, face, 54, 39, path.c_str())) return {};
    QImage image(QString::fromStdString(path));
    std::filesystem::remove(path);
    return image.convertToFormat(QImage::Format_RGB32);
  }
};

TEST_F(FaceTest, EveryButtonHasThreeDistinctFacesRaisedSunkenAndFramed) {
  for (const ButtonFace& face : AllButtonFaces()) {
    SCOPED_TRACE(face.id);
    QImage normal = Face(face.id, GUI_FACE_NORMAL);
    QImage pressed = Face(face.id, GUI_FACE_PRESSED);
    QImage focused = Face(face.id, GUI_FACE_FOCUSED);
    ASSERT_FALSE(normal.isNull());
    EXPECT_NE(normal, pressed);
    EXPECT_NE(normal, focused);
    EXPECT_NE(pressed, focused);
    EXPECT_EQ(normal.pixel(0, 0), qRgb(0, 0, 0));  // the outline
    EXPECT_EQ(normal.pixel(2, 2), qRgb(255, 255, 255));  // raised: white edge at the top left
    EXPECT_EQ(normal.pixel(51, 36), qRgb(128, 128, 128));  // and dark grey at the bottom right
    EXPECT_EQ(pressed.pixel(1, 1), qRgb(128, 128, 128));  // sunken: a dark line inside the outline
    EXPECT_NE(pressed.pixel(2, 2), qRgb(255, 255, 255));
    EXPECT_EQ(focused.pixel(2, 2), qRgb(255, 255, 255));  // focused is the raised face, framed
  }
}

TEST_F(FaceTest, FacesAreFoundByIdAndAButtonWithoutOneShowsItsText) {
  EXPECT_NE(Face(IDC_EXIT, GUI_FACE_NORMAL), Face(IDC_EMPTY, GUI_FACE_NORMAL));
  EXPECT_NE(Face(IDC_OK, GUI_FACE_NORMAL), Face(IDC_CANCEL, GUI_FACE_NORMAL));
  QImage unknown = Face(4242, GUI_FACE_NORMAL);
  ASSERT_FALSE(unknown.isNull());
  EXPECT_NE(unknown, Face(IDC_EXIT, GUI_FACE_NORMAL));
}

// The room between a button's label and its right edge, in the window's pixels: the interior
// column furthest right that holds a dark pixel of the label, read off what the button shows.
double LabelRoomAtRight(QWidget* button) {
  const QImage image = button->grab().toImage().convertToFormat(QImage::Format_RGB32);
  const int edge = 5;  // the outline (two pixels on the default button) and the bevel
  int rightmost = -1;
  for (int x = edge; x < image.width() - edge; ++x)
    for (int y = edge; y < image.height() - edge; ++y)
      if (qGray(image.pixel(x, y)) < 150) rightmost = std::max(rightmost, x);
  return (image.width() - 1 - rightmost) / image.devicePixelRatio();
}

// On a screen of two pixels to the point the labels keep off their buttons' edges as they do
// on one of one: at least four of the window's pixels. Measured in a process of its own, with
// the scale set before Qt starts.
void LabelsKeepOffTheEdgeAtTwiceTheScale() {
  HWND window = CreateMainWindow("VOKMAIN");
  ShowWindow(window, SW_SHOWNORMAL);
  Pump();
  bool fits = true;
  for (int id : {IDC_OPTIONS, IDC_MAIN_HELP, IDC_EMPTY, IDC_SET_DIR, IDC_RECOVER, IDC_EXIT}) {
    QWidget* button = Widget(GetDlgItem(window, id));
    const double room = LabelRoomAtRight(button);
    if (button->devicePixelRatioF() < 2 || room < 4) {
      std::fprintf(stderr, "button %d at %.1f: %.1f pixels from its edge\n", id, button->devicePixelRatioF(), room);
      fits = false;
    }
  }
  std::exit(fits ? 0 : 1);
}

TEST(FaceScaleTest, LabelsKeepOffTheEdgeAtTwiceTheScale) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  setenv("QT_SCALE_FACTOR", "2", 1);
  EXPECT_EXIT(LabelsKeepOffTheEdgeAtTwiceTheScale(), ::testing::ExitedWithCode(0), "");
  unsetenv("QT_SCALE_FACTOR");
}

}  // namespace
