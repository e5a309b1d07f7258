// A drop run's work: each name tested, then deleted or moved into the recover directory and
// recorded under its key with the directory it came from.
#include "app/drop_files.h"

#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "platform/text.h"
#include "resources/texts.h"
#include "store/file_transfer.h"
#include "store/own_places.h"
#include "store/recover_directory.h"
#include "store/recover_index.h"
#include "store/run_state.h"
#include "store/settings.h"

namespace {

enum class Dropped { Done, Skipped, Failed };

void Show(const std::string& text) { CtlMessageBox(Run.mainWindow, text, kCaptionVok, MB_ICONEXCLAMATION | MB_OK); }

void Show(const char* format, const std::string& name) { Show(FormatText(format, QuoteForTerminal(name).c_str())); }

// Yes unless the user said No; asked whenever a recoverable file of that name lies there, even
// one that cannot be read (a link whose target is gone): it is still what the drop replaces.
bool MayReplace(const std::string& asWritten, const std::string& recoverable) {
  if (Settings.WarnDelete == 0 || recoverable.empty()) return true;
  const std::string question =
      FormatText(kFmtReplaceRecoverable, QuoteForTerminal(LookupOriginal(recoverable) + recoverable).c_str(),
                 QuoteForTerminal(asWritten).c_str());
  return CtlMessageBox(Run.mainWindow, question, kCaptionFileExists, MB_ICONQUESTION | MB_YESNO) != IDNO;
}

// The directories the dropped names lie in, each opened once while names from it follow.
struct SourceDirectory {
  std::string path;
  DirHandle handle = kNoDirectory;
  ~SourceDirectory() { CloseDirectory(handle); }
  DirHandle Open(const std::string& directory) {
    if (directory != path || handle == kNoDirectory) {
      CloseDirectory(handle);
      path = directory;
      handle = OpenDirectory(directory);
    }
    return handle;
  }
};

struct DropRun {
  DirHandle recover = kNoDirectory;
  EntryFacts recoverItself;
  bool profileWritable = false;  // a VOK.INI that refuses writes would leave every file unrecorded
  SourceDirectory source;
};

// The file is in place; its entry is what makes it recoverable to where it was. Without one,
// it goes back.
Dropped Record(const std::string& asWritten, const std::string& directory, const FilePlace& source,
               const FilePlace& destination) {
  if (RecordOriginal(destination.name, directory)) return Dropped::Done;
  if (MoveFileTo(destination, source) == 0) {
    Show(kFmtNotRecorded, asWritten);
  } else {
    Show(FormatText(kFmtNotRecordedKept, QuoteForTerminal(asWritten).c_str(), QuoteForTerminal(destination.path).c_str()));
  }
  return Dropped::Failed;
}

Dropped DropOne(const std::string& asWritten, DropRun& run) {
  const std::string name = AbsoluteName(asWritten);
  bool readOnly = false;
  // VOK's own files (VOK.INI, its lock, its runtime files) are never dropped: to the user
  // they are as untouchable as a read-only file.
  if (!ReadFileAttributes(name, &readOnly) || readOnly || IsVoksOwnFile(name)) {
    Show(kFmtReadOnly, asWritten);
    return Dropped::Failed;
  }
  if (!OpenFileExist(name)) return Dropped::Failed;
  if (Settings.SafeDelete == 0) return OpenFileDelete(name) ? Dropped::Done : Dropped::Failed;
  const PathParts parts = SplitAtLastSlash(name);
  if (parts.name.empty()) return Dropped::Failed;
  const FilePlace source{run.source.Open(parts.directory), parts.name, asWritten};
  const FilePlace destination{run.recover, parts.name, Settings.VOKDirectory + parts.name};
  // A file that already lies in the recover directory, or a link that leads to the file it
  // would replace, is the very file at its destination: no question, and nothing moves.
  if (SameInode(DirectoryFacts(source.directory), run.recoverItself) || LeadToSameData(source, destination)) {
    Show(kMsgOntoItself + QuoteForTerminal(asWritten));
    return Dropped::Failed;
  }
  // The index cannot tell names apart by case, so another spelling of this key that is
  // recoverable is the file this drop replaces.
  const std::string existing = RecoverableNameFor(parts.name);
  if (!MayReplace(asWritten, existing)) return Dropped::Skipped;
  if (!run.profileWritable) {
    Show(kFmtNotRecorded, asWritten);
    return Dropped::Failed;
  }
  // The lock taken as the file is put in place is held until its entry is written: a second run
  // dropping the same name at the same instant then records after this one, as its file came after.
  MoveOptions ordered;
  ordered.holdIndexWhilePlacing = true;
  if (MoveFileTo(source, destination, ordered) != 0) return Dropped::Failed;
  const Dropped recorded = Record(asWritten, parts.directory, source, destination);
  ReleaseProfileLock();
  if (recorded == Dropped::Done && !existing.empty() && existing != parts.name) {
    const FilePlace variant{run.recover, existing, Settings.VOKDirectory + existing};
    // A case-blind file system gave the new file the old one's name: nothing else lies there.
    if (!LeadToSameData(destination, variant)) RemoveFileAt(run.recover, existing);
  }
  return recorded;
}

}  // namespace

int DropFiles(const std::vector<std::string>& names) {
  RecoverDirectoryScope scope;
  DropRun run;
  run.recover = scope.handle;
  run.recoverItself = DirectoryFacts(scope.handle);
  run.profileWritable = ProfileWritable(kProfileFile);
  int failures = 0;
  for (const std::string& name : names) {
    if (DropOne(name, run) == Dropped::Failed) ++failures;
  }
  return failures;
}
