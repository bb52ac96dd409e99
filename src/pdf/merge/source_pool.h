// Collecting the sources of a merge at the same time. Each source is read,
// parsed and imported on a worker into a merge state of its own, numbered
// from kFirstImportedObject; once every source in front of it is collected,
// the sum of their object counts is its number shift, and the worker writes
// its objects under the final numbers. The caller takes the sources in
// input order, so the file and every diagnostic line are those of one
// source after the other.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pdf/merge/form_fields.h"
#include "pdf/merge/pdf_merger.h"

// One source's share of the merge.
struct CollectedSource {
  PdfMerger state;                         // its objects written (state.body), pages and layers unshifted
  std::vector<std::u16string> diagnostics;  // its lines, in the order they were logged
  bool opened = false;
  bool contributed = false;  // some page of it was collected
};

class SourcePool {
 public:
  // Collects source i (its state comes with sharedForm and sourceIndex
  // set): fills `out`, calling Collected once its objects are
  // numbered.
  using CollectFunction = std::function<void(SourcePool& pool, std::size_t index, CollectedSource& out)>;

  // Starts `workers` threads (at least 1, at most the sources) over the
  // sources, whose sizes in bytes `sizes` gives; at most twice that many
  // are open or waiting to be taken, and a source is started only while
  // those add up to at most `heldBytes` with it (or none is).
  SourcePool(std::vector<std::uint64_t> sizes, std::size_t workers, std::uint64_t heldBytes,
             CollectFunction collect);
  ~SourcePool();  // stops and joins
  SourcePool(const SourcePool&) = delete;
  SourcePool& operator=(const SourcePool&) = delete;

  // For the worker of source `index`: records how many objects it numbered
  // and returns its number shift once every source in front is collected.
  std::int32_t Collected(std::size_t index, std::size_t objectCount);

  // The source's result, once collected and written. Only in input order.
  std::unique_ptr<CollectedSource> Take(std::size_t index);

  // No further source is started; those running finish.
  void Stop();

  // The merge's form, shared by the sources' states.
  SharedForm& form() { return form_; }

 private:
  std::int32_t WaitForTurn(std::unique_lock<std::mutex>& lock, std::size_t index);
  void Work();

  CollectFunction collect_;
  std::size_t count_;
  std::size_t inFlight_;
  std::vector<std::uint64_t> sizes_;
  std::uint64_t heldLimit_;
  std::uint64_t held_ = 0;  // sizes of the sources started and not yet taken
  SharedForm form_;
  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::unique_ptr<CollectedSource>> results_;
  std::vector<std::size_t> objectCounts_;
  std::vector<bool> collected_;
  std::vector<bool> done_;
  std::vector<std::int64_t> shifts_;  // of sources [0, collectedPrefix_]
  std::size_t collectedPrefix_ = 0;   // sources [0, collectedPrefix_) are collected
  std::size_t next_ = 0;              // the next source to start
  std::size_t taken_ = 0;             // sources the caller has taken
  bool stopping_ = false;
  std::vector<std::thread> threads_;
};

// The worker count for a merge of `sources` sources: the hardware's threads,
// at most the sources, at least 1.
std::size_t DefaultMergeWorkers(std::size_t sources);
