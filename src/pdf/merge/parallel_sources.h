// Collecting the sources of a merge at the same time, on the process's pool.
// Each source is read, parsed and imported into a merge state of its own,
// numbered from kFirstImportedObject; once every source in front of it is
// collected, the sum of their object counts is its number shift, and its
// objects are written under the final numbers. The caller takes the sources
// in input order, so the file and every diagnostic line are those of one
// source after the other.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "base/byte_budget.h"
#include "base/executor.h"
#include "pdf/merge/form_fields.h"
#include "pdf/merge/pdf_merger.h"
#include "pdf/merge/shared_objects.h"

// One source's share of the merge.
struct CollectedSource {
  PdfMerger state;                         // its objects written (state.body), pages and layers unshifted
  std::vector<std::u16string> diagnostics;  // its lines, in the order they were logged
  bool opened = false;
  bool contributed = false;  // some page of it was collected
  std::shared_ptr<const SourceFile> file;  // the file and version read, when the source is a file
  bool damaged = false;                    // its mapping read zeros where the file was shortened
  SourceSkip skip = SourceSkip::Unreadable;  // why it gave no page, when it gave none
  bool recovered = false;  // its pages came by the recovery road
};

class ParallelSources {
 public:
  // Collects source i (its state comes with sharedForm and sourceIndex
  // set): fills `out`, calling Collected once its objects are numbered.
  using CollectFunction = std::function<void(ParallelSources& sources, std::size_t index, CollectedSource& out)>;

  // Collects at most `workers` (at least 1, at most the sources) sources at
  // once, whose sizes in bytes `sizes` gives; at most twice that many are
  // open or waiting to be taken, and a source is started only while those
  // add up to at most `heldBytes` with it (or none is).
  ParallelSources(std::vector<std::uint64_t> sizes, std::size_t workers, std::uint64_t heldBytes,
                  CollectFunction collect, Executor& executor = Executor::Process());
  ~ParallelSources();  // stops, and waits for those running
  ParallelSources(const ParallelSources&) = delete;
  ParallelSources& operator=(const ParallelSources&) = delete;

  // For the collection of source `index`: records how many objects it
  // numbered and returns its number shift once every source in front is
  // collected.
  std::int32_t Collected(std::size_t index, std::size_t objectCount);

  // The next source's result, in input order, once collected and written.
  std::unique_ptr<CollectedSource> Take();

  // No further source is started; those running finish.
  void Stop();

  // The merge's form, shared by the sources' states.
  SharedForm& form() { return form_; }

  // The digests of the objects written, shared in input order; a source's
  // turn ends at the latest when its collection does.
  SharedObjects& sharedObjects() { return shared_; }

 private:
  // Starts the sources the bounds let in; the caller's thread only.
  void StartWhatFits();
  std::unique_ptr<CollectedSource> Collect(std::size_t index);
  std::int32_t WaitForTurn(std::unique_lock<std::mutex>& lock, std::size_t index);

  CollectFunction collect_;
  const std::size_t count_;
  std::size_t inFlight_ = 0;
  std::vector<std::uint64_t> sizes_;
  ByteBudget held_;
  std::deque<ByteBudget::Ticket> heldTickets_;  // of the sources started and not yet taken, in order
  std::size_t next_ = 0;                        // the next source to start
  std::size_t taken_ = 0;                       // sources the caller has taken
  std::atomic<bool> stopping_{false};
  SharedForm form_;
  SharedObjects shared_;

  std::mutex mutex_;
  std::condition_variable changed_;
  std::vector<std::size_t> objectCounts_;
  std::vector<bool> collected_;
  std::vector<std::int64_t> shifts_;  // of sources [0, collectedPrefix_]
  std::size_t collectedPrefix_ = 0;   // sources [0, collectedPrefix_) are collected

  InOrder<std::unique_ptr<CollectedSource>> results_;  // gone first: its tasks use the rest
};
