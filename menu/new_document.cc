#include "menu/new_document.h"

#include <string>

#include "common/command.h"
#include "common/config.h"
#include "common/screen.h"
#include "menu/copy_to_work_file.h"
#include "menu/document_registration.h"
#include "menu/menu_screen.h"
#include "menu/menu_texts.h"
#include "platform/directory.h"

namespace kv::menu {
namespace {

constexpr size_t kTitleMax = 70;
constexpr uint8_t kNumberLine = 22;

std::string ReadDocumentTitle() {
  ShowBanner(text::kEntrySubtitle);
  ShowHelpBlock(HelpBlock{text::kDocumentTitleHelp, "", "", ""});
  ClearLine(kPromptLine);
  Write(text::kDocumentTitlePrompt);
  ClearLine(kMessageLine);
  Write(std::string(kTitleMax, '_'));
  SetCursor(kMessageLine, 0);
  std::string title = ReadLine(kTitleMax);
  for (char& c : title) c = static_cast<char>(Config().TitleChar(static_cast<uint8_t>(c)));
  return title;
}

}  // namespace

NewDocumentOutcome StartNewDocument(EntryFiles& files, bool copy, std::string_view copy_from) {
  if (!files.OpenDoc()) return NewDocumentOutcome::kError;
  // KOPIE: the copy as the word processor gets it, behind the new title
  // line, must fit; a new text, its title line (the document copy program
  // checks the text that comes back).
  uint64_t text_bytes = 0;
  if (copy) {
    const std::optional<uint16_t> source = ParseDocumentNumber(copy_from);
    if (!source) return NewDocumentOutcome::kNotFound;
    switch (CopyDocumentToWorkFile(files, *source, text_bytes)) {
      case Copied::kDone:
        break;
      case Copied::kNotFound:
        return NewDocumentOutcome::kNotFound;
      case Copied::kError:
        return NewDocumentOutcome::kError;
    }
  }

  if (!files.OpenTermAndDummy()) return NewDocumentOutcome::kError;
  const std::string title = ReadDocumentTitle();
  if (Cancelled()) return NewDocumentOutcome::kCancelled;
  std::string line = Config().LinePrefix() + title + "\r";
  if (!Config().LineEndCrOnly()) line += "\n";

  NewDocument doc;
  switch (RegisterDocument(files, db::kStationNewDocument, text_bytes + line.size(), doc)) {
    case Registered::kDone:
      break;
    case Registered::kFull:
      return NewDocumentOutcome::kRefused;
    case Registered::kError:
      return NewDocumentOutcome::kError;
  }
  // SCHREIB: the word processor starts on an empty document. Only now: a
  // text that the document copy program could not take in stays in the work
  // file while the database refuses new documents.
  if (!copy) DeleteFile(WorkFileName());
  db::TermChainWriter writer = files.NewTextWriter(doc.first_record, doc.number);
  if (!writer.Append(line) || !writer.Finish([&] { return files.WriteRegistration(); }))
    return NewDocumentOutcome::kError;

  ClearLine(kNumberLine);
  Write(text::kNewDocumentNumber);
  WriteNumber(doc.number);
  Write(text::kPressReturn);
  ReadLine(kMaxTypedChars);
  return NewDocumentOutcome::kStarted;
}

}  // namespace kv::menu
