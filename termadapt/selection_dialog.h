// Choosing the terminal: the list of predefined terminals in pages of 15,
// the choice by number with its confirmation, or the manual definition once
// the whole list has been shown.
#ifndef KV_TERMADAPT_SELECTION_DIALOG_H_
#define KV_TERMADAPT_SELECTION_DIALOG_H_

#include <vector>

#include "termadapt/config_file.h"
#include "termadapt/kvterm_format.h"

namespace kv::adapt {

// Puts the chosen terminal's sequences and cursor offset (or the manually
// defined ones) into `image`. A list of exactly one terminal is taken without
// a question. Returns false when the input ended before a choice was made.
bool RunSelection(const std::vector<term::Record>& list, ConfigImage& image);

// Copies a terminal's five sequences and cursor offset into the image.
void TakeTerminal(const term::Record& terminal, ConfigImage& image);

}  // namespace kv::adapt

#endif  // KV_TERMADAPT_SELECTION_DIALOG_H_
