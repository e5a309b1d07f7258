// SPDX-License-Identifier: GPL-3.0-or-later
// What a screen reader is told of every window: the tree of Qt's accessibility interfaces, which
// the AT-SPI bridge hands on as it is, walked from each window down. Every node has its role and
// a name, no two siblings share a name, and the picture buttons, radios, groups, lists and texts
// are named by the texts they show.
#include <gtest/gtest.h>

#include <QAccessible>
#include <QWidget>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "gui_support.h"
#include "platform/progress.h"
#include "platform/window.h"
#include "resources/ids.h"
#include "resources/texts.h"

namespace {

// Role and state are copied out as values, so a test can still read them after the dialog has
// ended, when its live interfaces can no longer be asked.
struct Seen {
  QAccessible::Role role;
  QAccessible::State state;
};

// The tree below one window, by path: the names from the window down, joined by " > ".
struct Tree {
  // Sorted by path. A named window's own path is a prefix of every path below it, so it sorts
  // first and nodes.begin() is the window itself. When two nodes share a path, the later one
  // replaces the earlier.
  std::map<std::string, Seen> nodes;
  // What is wrong with the shape of the tree, gathered during the walk instead of stopping it;
  // ExpectNodes turns each entry into a test failure.
  std::vector<std::string> faults;
  std::string dump;
};

// Goes depth first and records a node before its children, so the dump reads from the window down
// with two spaces of indent per level. The node must not be null: TreeOf checks the top one and
// the loop below checks each child.
void Walk(QAccessibleInterface* node, const std::string& path, int depth, Tree* tree) {
  const std::string name = node->text(QAccessible::Name).toStdString();
  // Only the window starts with an empty path. Below it, path "VOK for Quelmo" and name "Exit"
  // give "VOK for Quelmo > Exit".
  const std::string here = path.empty() ? name : path + " > " + name;
  tree->dump += std::string(2 * static_cast<std::size_t>(depth), ' ') + std::to_string(node->role()) + " \"" + name + "\"\n";
  if (name.empty()) tree->faults.push_back("no name: " + here + " (role " + std::to_string(node->role()) + ")");
  // Has to come before the assignment below, which creates the key; after it, every node would
  // look like a duplicate.
  if (tree->nodes.count(here) != 0) tree->faults.push_back("two siblings share the name: " + here);
  tree->nodes[here] = {node->role(), node->state()};
  for (int i = 0; i < node->childCount(); ++i) {
    QAccessibleInterface* child = node->child(i);
    // Recorded and skipped, since everything after this calls through the child.
    if (child == nullptr) {
      tree->faults.push_back("missing child " + std::to_string(i) + " of " + here);
      continue;
    }
    // Parents are compared by the QObject behind them, not by interface pointer. The fault is
    // noted and the child is still walked, so what lies below it is reported too.
    if (child->parent() == nullptr || child->parent()->object() != node->object()) {
      tree->faults.push_back("a child that names another parent: " + here + " > " +
                             child->text(QAccessible::Name).toStdString());
    }
    // child() and indexOfChild() must be inverses, or a client that steps from a node to its
    // sibling by index lands on the wrong one.
    if (node->indexOfChild(child) != i) tree->faults.push_back("a child at the wrong index under " + here);
    Walk(child, here, depth + 1, tree);
  }
}

// A window without an interface gives a tree with one fault and no nodes, so the failure shows up
// in ExpectNodes rather than as a null dereference here.
Tree TreeOf(HWND window) {
  Tree tree;
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(Widget(window));
  if (top == nullptr) {
    tree.faults.push_back("no interface for the window");
    return tree;
  }
  Walk(top, "", 0, &tree);
  return tree;
}

// One node the tree must hold: its path, its role, and whether it is checked (radios).
struct Expected {
  const char* path;
  QAccessible::Role role;
};

// Nodes beyond the expected ones are no failure; only faults, missing paths and wrong roles are.
// All of them are non-fatal, so one run lists everything, with the dump attached by the trace.
void ExpectNodes(const Tree& tree, const std::vector<Expected>& expected, const std::string& where) {
  SCOPED_TRACE(where + "\n" + tree.dump);
  for (const std::string& fault : tree.faults) ADD_FAILURE() << fault;
  for (const Expected& e : expected) {
    auto it = tree.nodes.find(e.path);
    if (it == tree.nodes.end()) {
      ADD_FAILURE() << "missing: " << e.path;
      continue;
    }
    EXPECT_EQ(it->second.role, e.role) << e.path;
  }
}

// A path that isn't in the tree gives a default state with every flag clear, which would satisfy
// an EXPECT_FALSE. Paths checked for a clear flag therefore also stand in the expected lists,
// where their absence fails.
QAccessible::State StateAt(const Tree& tree, const std::string& path) {
  auto it = tree.nodes.find(path);
  return it == tree.nodes.end() ? QAccessible::State{} : it->second.state;
}

// The ampersand is deliberate input: in label text it can mark a mnemonic, and the expected names
// hold it unchanged, so a name that dropped or doubled it would be missed.
constexpr const char* kShownPath = "/home/ann/bin&box";

class AccessibilityTest : public ShownMainWindowTest {
 protected:
  // The tree of a dialog while it runs over the main window, with a directory shown.
  Tree DialogTree(const char* templateName) {
    Tree tree;
    const std::string name = templateName;
    // The dialog is modal, so its tree can only be taken while it runs, from inside this hook. The
    // texts and radios are set here first, so that the expected names and states don't depend on
    // what the dialog would show by itself.
    SetDialogShownHook([&](HWND dialog, const std::string&) {
      // A test for the prefix, so it holds for both OPTIONS and OPTIONS_S.
      if (name.rfind("OPTIONS", 0) == 0) {
        SetDlgItemText(dialog, IDC_OPTIONS_DIRECTORY, kShownPath);
        CheckRadioButton(dialog, IDC_DELETE, IDC_RECOVERABLE, IDC_RECOVERABLE);
        CheckRadioButton(dialog, IDC_WARN_EMPTY_OFF, IDC_WARN_EMPTY_ON, IDC_WARN_EMPTY_OFF);
      }
      if (name.rfind("VOKSETDIR", 0) == 0) {
        SetDlgItemText(dialog, IDC_NEW_DIRECTORY, kShownPath);
        SetDlgItemText(dialog, IDC_NAMES, "a.txt b&b.txt ");
      }
      // Walk first, then end the dialog: once it has ended there are no controls left to walk.
      tree = TreeOf(dialog);
      EndDialog(dialog, 0);
    });
    CtlDialogBox(nullptr, templateName, window_, RecordingProc);
    // The hook refers to this call's tree and name, so it must be gone before they go out of
    // scope.
    SetDialogShownHook(nullptr);
    return tree;
  }
};

TEST_F(AccessibilityTest, EveryDialogNamesEachControlByWhatItShows) {
  const std::vector<Expected> options = {
      {"VOK for Quelmo Settings", QAccessible::Dialog},
      {"VOK for Quelmo Settings > Delete Options", QAccessible::Grouping},
      {"VOK for Quelmo Settings > Delete Options > Recoverable", QAccessible::RadioButton},
      {"VOK for Quelmo Settings > Delete Options > Delete", QAccessible::RadioButton},
      {"VOK for Quelmo Settings > Warn - Delete > On", QAccessible::RadioButton},
      {"VOK for Quelmo Settings > Warn - Recover > Off", QAccessible::RadioButton},
      {"VOK for Quelmo Settings > Warn - Empty > Off", QAccessible::RadioButton},
      {"VOK for Quelmo Settings > About", QAccessible::Button},
      {"VOK for Quelmo Settings > Help", QAccessible::Button},
      {"VOK for Quelmo Settings > Make Dir", QAccessible::Button},
      {"VOK for Quelmo Settings > Cancel", QAccessible::Button},
      {"VOK for Quelmo Settings > OK", QAccessible::Button},
      {"VOK for Quelmo Settings > Directory", QAccessible::List},
      {"VOK for Quelmo Settings > Directory:", QAccessible::StaticText},
      {"VOK for Quelmo Settings > /home/ann/bin&box", QAccessible::StaticText},
  };
  // The dialog without a caption goes by its first text.
  const std::vector<Expected> makeDir = {
      {"New directory", QAccessible::Dialog},
      {"New directory > New directory:", QAccessible::StaticText},
      {"New directory > New directory", QAccessible::EditableText},
      {"New directory > Cancel", QAccessible::Button},
      {"New directory > OK", QAccessible::Button},
  };
  // The list is "New directory" and its label "New directory:"; the colon keeps the two siblings
  // apart. The trailing blank after b&b.txt belongs to the text the hook sets, and paths are
  // matched exactly.
  const std::vector<Expected> setDir = {
      {"Set Recover Directory", QAccessible::Dialog},
      {"Set Recover Directory > File(s):", QAccessible::StaticText},
      {"Set Recover Directory > New directory", QAccessible::List},
      {"Set Recover Directory > New directory:", QAccessible::StaticText},
      {"Set Recover Directory > /home/ann/bin&box", QAccessible::StaticText},
      {"Set Recover Directory > a.txt b&b.txt ", QAccessible::StaticText},
      {"Set Recover Directory > Select new recover directory for the file(s) shown above.", QAccessible::StaticText},
      {"Set Recover Directory > Cancel", QAccessible::Button},
      {"Set Recover Directory > OK", QAccessible::Button},
  };
  const std::vector<Expected> about = {
      {"About VOK", QAccessible::Dialog},
      {"About VOK > VOK - a wastebasket utility to be used with Quelmo.", QAccessible::StaticText},
      {"About VOK > Version 1.51", QAccessible::StaticText},
      {"About VOK > OK", QAccessible::Button},
  };
  const std::vector<Expected> warn = {
      {"Missing VOK directory", QAccessible::Dialog},
      {"Missing VOK directory > Before VOK for Quelmo can proceed, you must now set up a recovery directory.",
       QAccessible::StaticText},
      {"Missing VOK directory > Help", QAccessible::Button},
      {"Missing VOK directory > OK", QAccessible::Button},
  };
  struct Case {
    const char* base;
    const std::vector<Expected>* expected;
  };
  const Case kCases[] = {{"OPTIONS", &options}, {"MAKEDIR", &makeDir}, {"VOKSETDIR", &setDir},
                         {"VOKABOUT", &about},  {"VOKWARN", &warn}};
  for (const Case& c : kCases) {
    // Each template is run under its plain name and with _S added, for example MAKEDIR and
    // MAKEDIR_S, and both must give the same nodes.
    for (const std::string& name : {std::string(c.base), std::string(c.base) + "_S"}) {
      const Tree tree = DialogTree(name.c_str());
      ExpectNodes(tree, *c.expected, name);
      if (c.expected == &options) {
        // The state a screen reader speaks: which radio of each pair is on, and the default button.
        EXPECT_TRUE(StateAt(tree, "VOK for Quelmo Settings > Delete Options > Recoverable").checked) << name;
        // The hook turned Recoverable on, so its partner in the pair must be off.
        EXPECT_FALSE(StateAt(tree, "VOK for Quelmo Settings > Delete Options > Delete").checked) << name;
        EXPECT_TRUE(StateAt(tree, "VOK for Quelmo Settings > Warn - Empty > Off").checked) << name;
        EXPECT_TRUE(StateAt(tree, "VOK for Quelmo Settings > OK").defaultButton) << name;
      }
      // The first key is the dialog's own path: "About VOK" sorts before "About VOK > OK".
      EXPECT_TRUE(StateAt(tree, tree.nodes.begin()->first).modal) << name;
    }
  }
}

TEST_F(AccessibilityTest, TheMainWindowNamesItsButtonsItsListAndTheDirectoryInUse) {
  const std::vector<Expected> main = {
      {"VOK for Quelmo", QAccessible::Window},
      {"VOK for Quelmo > Options", QAccessible::Button},
      {"VOK for Quelmo > Help", QAccessible::Button},
      {"VOK for Quelmo > Empty", QAccessible::Button},
      {"VOK for Quelmo > Set Dir", QAccessible::Button},
      {"VOK for Quelmo > Recover", QAccessible::Button},
      {"VOK for Quelmo > Exit", QAccessible::Button},
      {"VOK for Quelmo > Recoverable files", QAccessible::List},
      {"VOK for Quelmo > Recoverable files > /home/ann/a.txt", QAccessible::ListItem},
      {"VOK for Quelmo > Recoverable files:", QAccessible::StaticText},
      {"VOK for Quelmo > Directory:", QAccessible::StaticText},
      {"VOK for Quelmo > /home/ann/bin&box", QAccessible::StaticText},
      {"VOK for Quelmo > VOK for Quelmo", QAccessible::StaticText},
      {"VOK for Quelmo > Ver 1.51", QAccessible::StaticText},
  };
  for (const char* name : {"VOKMAIN", "VOKMAIN_S"}) {
    HWND window = CreateMainWindow(name);
    ASSERT_NE(window, nullptr);
    ShowWindow(window, SW_SHOWNORMAL);
    SetDlgItemText(window, IDC_DIRECTORY_LABEL, kShownPath);
    for (const char* item : {"/home/ann/a.txt", "/home/ann/b.txt"}) {
      SendDlgItemMessage(window, IDC_LIST, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    // One button is disabled so that the flag is seen both ways: set on Recover and clear on
    // Options.
    EnableWindow(GetDlgItem(window, IDC_RECOVER), false);
    const Tree tree = TreeOf(window);
    ExpectNodes(tree, main, name);
    EXPECT_TRUE(StateAt(tree, "VOK for Quelmo > Exit").defaultButton) << name;
    EXPECT_TRUE(StateAt(tree, "VOK for Quelmo > Recover").disabled) << name;
    EXPECT_FALSE(StateAt(tree, "VOK for Quelmo > Options").disabled) << name;
    DestroyWindow(window);
  }
}

// A label's text read when it changes: a screen reader hears the new directory, however the
// label shortens it on screen.
TEST_F(AccessibilityTest, ALongDirectoryIsNamedWhole) {
  // 10 + 300 + 4 = 314 characters, meant to be far more than the label can show.
  const std::string longPath = "/home/ann/" + std::string(300, 'd') + "/bin";
  SetDlgItemText(window_, IDC_DIRECTORY_LABEL, longPath);
  const Tree tree = TreeOf(window_);
  // The lookup is by the full text, so a name shortened with the label would be stored under
  // another key and the count would be 0.
  EXPECT_EQ(tree.nodes.count("VOK for Quelmo > " + longPath), 1u) << tree.dump;
}

TEST_F(AccessibilityTest, TheProgressWindowIsADialogWithAGaugeAndCancel) {
  HWND progress = Gui().OpenProgress(window_, "Moving files", nullptr, nullptr);
  ASSERT_NE(progress, nullptr);
  Gui().UpdateProgress(progress, "/home/ann/a.txt", "1 of 4 files", 250);
  const Tree tree = TreeOf(progress);
  ExpectNodes(tree,
              {{"Moving files", QAccessible::Dialog},
               {"Moving files > /home/ann/a.txt", QAccessible::StaticText},
               {"Moving files > 1 of 4 files", QAccessible::StaticText},
               {"Moving files > Cancel", QAccessible::Button},
               {"Moving files > Moving files", QAccessible::ProgressBar}},
              "progress");
  // Found by role, because the gauge has the same name as its window, "Moving files". If the
  // window has no interface the loop doesn't run, and the null gauge fails the assertion below.
  QAccessibleInterface* gauge = nullptr;
  QAccessibleInterface* top = QAccessible::queryAccessibleInterface(Widget(progress));
  for (int i = 0; top && i < top->childCount(); ++i) {
    if (top->child(i)->role() == QAccessible::ProgressBar) gauge = top->child(i);
  }
  ASSERT_NE(gauge, nullptr);
  ASSERT_NE(gauge->valueInterface(), nullptr);
  // The gauge reports a tenth of the figure given to UpdateProgress: 250 there is 25 here, in step
  // with "1 of 4 files".
  EXPECT_EQ(gauge->valueInterface()->currentValue().toInt(), 25);
  Gui().CloseProgress(progress);
}

}  // namespace
