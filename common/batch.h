// The batch files that chain the programs. Each is created anew in the
// program directory, lines ended by CR LF; a failed create is reported with
// "Fehler beim \231ffnen der Datei: " and nothing is written, a failed close
// with "Fehler bei Dateiabschluss: ".
//
//   KV.BAT  (installation): KVMENY, KV0
//   KV0.BAT (main menu), by case:
//     0 none; 1 "<wp> <d>:WORK<digit>.<ext>", KVNEW, KV;
//     2 "<wp> <d>:SYNONYM.<ext>", KV; 3 "<wp> <d>:STOPWORD.<ext>", KV;
//     4 KVUPD, KV1; 5 KVMAIN, KV1; other none
//   KV1.BAT (index update): 0 KV0; 1 KVMENY, KV0; other none
//   KV1.BAT (search):       6 KVMENY, KV0; 7 "<wp> <work file>", KV0; other none
#ifndef KV_COMMON_BATCH_H_
#define KV_COMMON_BATCH_H_

namespace kv {

// The cases of KV0.BAT: what runs after the menu.
enum MenuFollowUp : int {
  kFollowNothing = 0,
  kFollowWriteDocument = 1,
  kFollowEditSynonyms = 2,
  kFollowEditStopWords = 3,
  kFollowUpdate = 4,
  kFollowSearch = 5,
};

// The cases of KV1.BAT: what runs after the update and after the search.
enum ReturnFollowUp : int {
  kUpdateRunAgain = 0,
  kUpdateBackToMenu = 1,
  // Any case without lines: an empty KV1.BAT, the run of programs stops.
  kStopChain = 2,
  kSearchBackToMenu = 6,
  kSearchToWordProcessor = 7,
};

// Error flag set -> case 0 (an empty KV0.BAT) whatever `code_case` says, so
// the run of programs stops after the menu.
void WriteMenuBatch(int code_case);
// The cases of both writers of KV1.BAT share this one function (0 and 1 are
// the update's, 6 and 7 the search's); the error flag does not change them.
void WriteReturnBatch(int code_case);
void WriteDriverBatch();

// True when KV0.BAT holds what WriteMenuBatch writes for the index update:
// the menu that reads it was started at the end of that update's runs.
bool MenuBatchLeadsToUpdate();

}  // namespace kv

#endif  // KV_COMMON_BATCH_H_
