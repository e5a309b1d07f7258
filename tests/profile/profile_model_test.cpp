// SPDX-License-Identifier: GPL-3.0-or-later
// Random writes, deletes and reads of VOK.INI checked against a model kept in memory, with
// now and then a write from another process that the service must notice.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "profile/ini_document.h"
#include "tests/profile/ini_names.h"
#include "profile/profile.h"
#include "profile_home.h"

namespace {

using profile_test::ProfileHome;

// Drives the profile service and a plain in-memory model through the same 2000 steps and compares
// them after each one. The fixture makes names in mixed letter case with stray blanks, and values
// that sometimes hold a line break. The service gets that raw text, while the model gets it
// trimmed and only for writes the service should accept. Each step ends by reading back the key it
// began with; at intervals the key lists and the file's own bytes are compared too, so order and
// spelling count as well as values.
constexpr const char* kIni = "VOK.INI";

struct ModelKey {
  std::string spelling;  // as the file keeps it: the spelling of the write that made it
  std::string value;
};

struct ModelSection {
  std::string name;
  std::vector<ModelKey> keys;  // in file order
};

bool SameName(const std::string& a, const std::string& b) { return FoldIniName(a) == FoldIniName(b); }

// The model compares names by case but not by blanks, so callers trim before they reach it: " X\t"
// and "x" then name one key.
std::string Trimmed(const std::string& text) { return std::string(TrimIniText(text)); }

// Sections and keys sit in vectors, not a map, because List must give keys in file order. Pointers
// from Find and FindSection hold only until the next Set or Delete.
class Model {
 public:
  ModelKey* Find(const std::string& section, const std::string& key) {
    ModelSection* found = FindSection(section);
    if (!found) return nullptr;
    for (ModelKey& k : found->keys) {
      if (SameName(k.spelling, key)) return &k;
    }
    return nullptr;
  }
  void Set(const std::string& section, const std::string& key, const std::string& value) {
    if (ModelKey* existing = Find(section, key)) {
      // Only the value changes: a key made as "Report.txt" and written again as "REPORT.TXT" keeps
      // its first spelling and its place.
      existing->value = value;
      return;
    }
    ModelSection* found = FindSection(section);
    if (!found) {
      sections_.push_back({section, {}});
      found = &sections_.back();
    }
    found->keys.push_back({key, value});
  }
  void Delete(const std::string& section, const std::string& key) {
    if (ModelSection* found = FindSection(section)) {
      // An emptied section stays in the model; List gives the same empty string for it as for one
      // never made.
      std::erase_if(found->keys, [&](const ModelKey& k) { return SameName(k.spelling, key); });
    }
  }
  // The key list as the service gives it: each name and a zero byte.
  std::string List(const std::string& section) {
    std::string list;
    if (ModelSection* found = FindSection(section)) {
      for (const ModelKey& k : found->keys) list += k.spelling + '\0';
    }
    return list;
  }

 private:
  ModelSection* FindSection(const std::string& section) {
    for (ModelSection& s : sections_) {
      if (SameName(s.name, section)) return &s;
    }
    return nullptr;
  }
  std::vector<ModelSection> sections_;
};

std::string ReadValue(const std::string& section, const std::string& key) {
  char buffer[512];
  // The default begins with a line break, which no stored value can hold, so an absent key is
  // never confused with an empty value.
  int length = GetPrivateProfileString(section.c_str(), key.c_str(), "\n(absent)", buffer, sizeof buffer, kIni);
  return std::string(buffer, static_cast<std::size_t>(length));
}

std::string ReadList(const std::string& section) {
  std::vector<char> buffer(1 << 16);
  int length = GetPrivateProfileString(section.c_str(), nullptr, "", buffer.data(), static_cast<int>(buffer.size()),
                                       kIni);
  // Built from the length, since the list has zero bytes inside it and a plain C string would stop
  // at the first name.
  return std::string(buffer.data(), static_cast<std::size_t>(length));
}

class ProfileModel : public ProfileHome {
 protected:
  // A name from a small pool, in a random letter case and with random blanks around it.
  std::string Name(const std::vector<std::string>& pool) {
    std::string name = pool[random_() % pool.size()];
    for (char& c : name) {
      if (random_() % 2) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    static const char* const kPads[] = {"", "", "", " ", "\t", "  "};
    return kPads[random_() % 6] + name + kPads[random_() % 6];
  }
  std::string Value() {
    static const char kAlphabet[] = "abcXYZ019 /\\=;[]\"'%.-_\t";
    std::string value;
    const std::size_t length = random_() % 12;
    // The minus one leaves out the array's closing zero byte, so it never gets into a value.
    for (std::size_t i = 0; i < length; ++i) value += kAlphabet[random_() % (sizeof kAlphabet - 1)];
    // About one value in twenty gets a line break, at any place including the very end; such a
    // write must be refused.
    if (random_() % 20 == 0) value.insert(random_() % (value.size() + 1), random_() % 2 ? "\n" : "\r");
    return value;
  }
  // A fixed seed repeats the same steps on each run, so a failing step number can be reached
  // again.
  std::mt19937 random_{424242};
};

TEST_F(ProfileModel, RandomOperationsMatchTheModel) {
  const std::vector<std::string> sections = {"vok", "recover", "other"};
  const std::vector<std::string> keys = {"safedelete", "x", "report.txt", "a b", "k]", "~1", "dir\\name", "e"};
  Model model;
  for (int step = 0; step < 2000; ++step) {
    SCOPED_TRACE("step " + std::to_string(step));
    const std::string section = Name(sections);
    const std::string key = Name(keys);
    // Of twelve choices, 0 to 4 write, 5 to 7 delete, and 8, 9 and 10 take one case each; 11
    // changes nothing and only reads.
    const unsigned choice = random_() % 12;
    if (choice < 5) {
      const std::string value = Value();
      const bool holdable = value.find_first_of("\r\n") == std::string::npos;
      EXPECT_EQ(WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kIni), holdable) << value;
      if (holdable) model.Set(Trimmed(section), Trimmed(key), Trimmed(value));
    } else if (choice < 8) {
      // Deleting a key that is not there must succeed as well, even before any VOK.INI exists.
      EXPECT_TRUE(WritePrivateProfileString(section.c_str(), key.c_str(), nullptr, kIni));
      model.Delete(Trimmed(section), Trimmed(key));
    } else if (choice == 8) {
      // Another process writes; this one must see it at its next call.
      const std::string value = "child " + std::to_string(step);
      pid_t child = fork();
      // _exit keeps the child from running the fixture's teardown, which would remove the home the
      // parent still uses.
      if (child == 0) _exit(WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), kIni) ? 0 : 1);
      int status = 0;
      waitpid(child, &status, 0);
      ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
      model.Set(Trimmed(section), Trimmed(key), value);
    } else if (choice == 9) {
      // A batch of writes and deletes across the sections: changed in memory, in sections taken
      // apart as the batch first reaches them, and written once.
      ::ProfileBatch batch(kIni);
      ASSERT_TRUE(batch.Open());
      const unsigned count = 1 + random_() % 6;
      for (unsigned i = 0; i < count; ++i) {
        // The first change uses the step's own names, so the read at the end of the step checks a
        // key the batch touched.
        const std::string inSection = i == 0 ? section : Name(sections);
        const std::string inKey = i == 0 ? key : Name(keys);
        if (random_() % 3 == 0) {
          EXPECT_TRUE(WritePrivateProfileString(inSection.c_str(), inKey.c_str(), nullptr, kIni));
          model.Delete(Trimmed(inSection), Trimmed(inKey));
        } else {
          const std::string value = Value();
          const bool holdable = value.find_first_of("\r\n") == std::string::npos;
          // A value refused inside the batch must leave the other changes intact, and End must
          // still succeed.
          EXPECT_EQ(WritePrivateProfileString(inSection.c_str(), inKey.c_str(), value.c_str(), kIni), holdable);
          if (holdable) model.Set(Trimmed(inSection), Trimmed(inKey), Trimmed(value));
        }
      }
      ASSERT_TRUE(batch.End());
    } else if (choice == 10) {
      // Several keys of one section deleted in one write.
      std::vector<std::string> gone = {key, Name(keys), Name(keys)};
      EXPECT_TRUE(DeleteProfileKeys(section.c_str(), gone, kIni));
      for (const std::string& k : gone) model.Delete(Trimmed(section), Trimmed(k));
    }
    const ModelKey* expected = model.Find(Trimmed(section), Trimmed(key));
    ASSERT_EQ(ReadValue(section, key), expected ? expected->value : "\n(absent)");

    // Runs at steps 0, 50, 100 and so on up to 1950, as it reads each section three ways.
    if (step % 50 == 0) {
      for (const std::string& s : sections) {
        EXPECT_EQ(ReadList(s), model.List(s)) << s;
        std::string entries;
        for (const ProfileEntry& entry : GetProfileSectionEntries(s.c_str(), kIni)) entries += entry.key + '\0';
        EXPECT_EQ(entries, model.List(s)) << s;
        // The file itself, parsed afresh, agrees with what the service says.
        IniDocument doc = ParseIni(profile_test::ReadBytes(ini_));
        const IniSection* found = FindIniSection(doc, s);
        std::string fresh;
        if (found) {
          const IniSectionLines& parsed = IniLinesOf(doc, *found);
          for (std::size_t line : parsed.keyLines) fresh += std::string(IniLineName(doc, parsed.lines[line])) + '\0';
        }
        EXPECT_EQ(fresh, model.List(s)) << s;
      }
    }
  }
  // After all the rewrites the directory may hold only VOK.INI and its lock.
  EXPECT_TRUE(Leftovers().empty());
}

}  // namespace
