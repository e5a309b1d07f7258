// Moving a file from one full path to another: a rename on one file system, otherwise a copy
// that replaces the destination only once it is complete, and then the source's deletion.
#include "store/file_transfer.h"

#include <array>
#include <cstdio>
#include <string>

#include "platform/file_copy.h"
#include "platform/files.h"
#include "platform/message_box.h"
#include "platform/window.h"
#include "resources/texts.h"
#include "store/run_state.h"

namespace {

void ShowFailure(const std::string& text) { CtlMessageBox(Run.mainWindow, text, kCaptionVok, MB_ICONEXCLAMATION); }

// format with its one %s replaced by path; any length fits.
std::string FormatWithPath(const char* format, const std::string& path) {
  int length = std::snprintf(nullptr, 0, format, path.c_str());
  if (length < 0) return format;
  std::string text(static_cast<std::size_t>(length) + 1, '\0');
  std::snprintf(text.data(), text.size(), format, path.c_str());
  text.resize(static_cast<std::size_t>(length));
  return text;
}

enum class CopyResult { kComplete, kReadFailed, kWriteFailed };

CopyResult CopyContents(FileHandle source, FileHandle target) {
  static std::array<char, kCopyChunkSize> buffer;  // VOK has one thread; the buffer is not on the stack
  for (;;) {
    long read = ReadFileChunk(source, buffer.data(), buffer.size());
    if (read < 0) return CopyResult::kReadFailed;
    if (read == 0) return CopyResult::kComplete;
    if (WriteFileChunk(target, buffer.data(), static_cast<std::size_t>(read)) != read) return CopyResult::kWriteFailed;
  }
}

// The stamp goes on after the last write; the flush comes before the rename that puts the
// copy in the destination's place, so that what replaces it is on disk.
bool FinishCopy(FileHandle target, const FileStamp* stamp) {
  if (stamp != nullptr) GiveFileStamp(target, *stamp);
  bool flushed = FlushFile(target);
  bool closed = CloseFile(target);
  return flushed && closed;
}

// A symbolic link moves as the link: made again beside the destination, put in its place,
// and the old link deleted.
int CopyLinkThenDelete(const std::string& source, const std::string& destination) {
  std::string target;
  if (!ReadLinkTarget(source, &target)) {
    ShowFailure(kMsgCannotOpen + source);
    return 1;
  }
  std::string partial;
  if (!CreatePartialLink(destination, target, &partial)) {
    ShowFailure(kMsgCannotCreate + destination);
    return 1;
  }
  if (!CommitPartialFile(partial, destination)) {
    DiscardPartialFile(partial);
    ShowFailure(FormatWithPath(kFmtProblemsWriting, destination));
    return 1;
  }
  OpenFileDelete(source);
  return 0;
}

}  // namespace

int MoveFileTo(const std::string& source, const std::string& destination) {
  if (IsSameFile(source, destination)) {
    ShowFailure(kMsgOntoItself + source);
    return 1;
  }
  // A rename replaces what lies at the destination at once, so the refusals of a create
  // (a read-only file, a directory) are applied before it.
  if (DestinationRefused(destination)) {
    ShowFailure(kMsgCannotCreate + destination);
    return 1;
  }
  if (RenameFile(source, destination) == 0) return 0;
  return CopyThenDelete(source, destination);
}

int RenameFile(const std::string& source, const std::string& destination) {
  return RenamePath(source, destination) ? 0 : 1;
}

int CopyThenDelete(const std::string& source, const std::string& destination) {
  if (IsSymbolicLink(source)) return CopyLinkThenDelete(source, destination);
  FileHandle input = OpenFileForReading(source);
  if (input == kNoFileHandle) {
    ShowFailure(kMsgCannotOpen + source);
    return 1;
  }
  FileStamp stamp;
  const bool haveStamp = TakeFileStamp(input, &stamp);
  std::string partial;
  FileHandle output = CreatePartialFile(destination, &partial);
  if (output == kNoFileHandle) {
    CloseFile(input);
    ShowFailure(kMsgCannotCreate + destination);
    return 1;
  }
  HCURSOR keptCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
  CopyResult result = CopyContents(input, output);
  CloseFile(input);
  bool placed = false;
  if (result == CopyResult::kComplete) {
    placed = FinishCopy(output, haveStamp ? &stamp : nullptr) && CommitPartialFile(partial, destination);
    if (!placed) result = CopyResult::kWriteFailed;
  } else {
    CloseFile(output);
  }
  if (!placed) DiscardPartialFile(partial);
  SetCursor(keptCursor);
  switch (result) {
    case CopyResult::kComplete:
      OpenFileDelete(source);
      return 0;
    case CopyResult::kReadFailed:
      ShowFailure(FormatWithPath(kFmtProblemsReading, source));
      return 1;
    case CopyResult::kWriteFailed:
      ShowFailure(FormatWithPath(kFmtProblemsWriting, destination));
      return 1;
  }
  return 1;
}
