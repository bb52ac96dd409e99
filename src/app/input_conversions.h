// The per-file part of a batch: every input of the job converted (or taken
// as it is, for a PDF), the results recorded in list order.
#pragma once

#include "app/batch_state.h"
#include "app/conversion_job.h"
#include "app/conversion_sink.h"
#include "app/conversion_steps.h"

// Reason given for a conversion when no private temporary folder could be made.
inline constexpr char16_t kTextNoTempFolder[] = u"无法创建临时文件夹";

// Goes through job.files in list order: "正在转换 (i/n)：name" when input i
// starts, and the files done of all each time the next input in list order
// has finished. Image files run on the process's pool, steps.imageWorkers
// at once (started in list order); Word and PowerPoint documents run one at
// a time on the calling thread, which needs COM. Into
// `state` go, in list order, the usable PDFs (converted ones as
// <tempDir>NNNN.pdf, NNNN the input's place in the list; with `merging`
// and the memory steps, images held as bytes up to steps.heldBytesMax) and
// the failures. A cancel stops the starting of inputs; what was in flight
// ends (an image conversion between its pieces, an office one through its
// time limit), and only the inputs before the first one not done are kept (as if
// they had been converted one after another): state.cancelled is set and
// state.outcome.remaining counts the rest.
void ConvertInputs(const ConversionJob& job, const ConversionSteps& steps, const ConversionSink& sink,
                   bool merging, BatchState& state);
