// Keeping a large imported object as its text. An object finishes importing
// as soon as everything it refers to has been numbered, but it can only be
// written once every object in front of it is written too; until then a
// large one would sit in memory as a tree of values, each well over a
// hundred bytes where the file spent two. Its text takes about what the file
// spent.
#pragma once

#include <cstddef>

#include "pdf/merge/pdf_merger.h"
#include "pdf/read/limits.h"

// When state.objects[slot] (finished, not a stream) holds more than
// kEarlyTextValues values (pdf/read/limits.h), moves its SerializePdfValue text to
// state.earlyTexts and leaves a Null shell; FlushFinishedObjects writes the
// text in its place, byte for byte what the value would have given.
void KeepAsTextWhenLarge(PdfMerger& state, std::size_t slot);
