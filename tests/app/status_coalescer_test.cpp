// The window's coalescing of a batch's reports: the first at once, the
// newest of a burst at the interval's end without any further call, the last
// before the job-done text, and everything when the interval is zero.
#include "app/status_coalescer.h"

#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/format.h"

namespace {

using std::chrono::milliseconds;

// What reached the window, from whichever thread.
struct Shown {
  std::mutex mutex;
  std::vector<std::u16string> texts;  // status texts, and "done:" + the job-done text
  std::vector<BatchProgress> progress;

  ConversionSink Sink() {
    ConversionSink sink;
    sink.status = [this](std::u16string t) {
      std::lock_guard<std::mutex> lock(mutex);
      texts.push_back(std::move(t));
    };
    sink.progress = [this](BatchProgress p) {
      std::lock_guard<std::mutex> lock(mutex);
      progress.push_back(p);
    };
    sink.jobDone = [this](std::u16string t) {
      std::lock_guard<std::mutex> lock(mutex);
      texts.push_back(u"done:" + t);
    };
    return sink;
  }
  std::vector<std::u16string> Texts() {
    std::lock_guard<std::mutex> lock(mutex);
    return texts;
  }
};

std::u16string Text(int i, int files) { return FormatText(u"正在转换 (%d/%d)：%d.jpg", i, files, i); }

void Burst(const ConversionSink& sink, int files) {
  for (int i = 1; i <= files; ++i) {
    sink.status(Text(i, files));
    sink.progress({i, files, false});
  }
}

TEST(StatusCoalescer, ABurstShowsItsFirstAndLastReportsAndTheJobDoneAfterThem) {
  Shown shown;
  {
    // An interval no test outlives: only the job-done text lets the rest out.
    ConversionSink sink = CoalescedSink(shown.Sink(), std::chrono::hours(1));
    Burst(sink, 1000);
    EXPECT_EQ(shown.Texts(), (std::vector<std::u16string>{u"正在转换 (1/1000)：1.jpg"}));
    EXPECT_TRUE(shown.progress.empty());  // came right after the first text
    sink.jobDone(u"转换完成\n…");
  }
  EXPECT_EQ(shown.texts, (std::vector<std::u16string>{u"正在转换 (1/1000)：1.jpg", u"正在转换 (1000/1000)：1000.jpg",
                                                      u"done:转换完成\n…"}));
  EXPECT_EQ(shown.progress, (std::vector<BatchProgress>{{1000, 1000, false}}));
}

TEST(StatusCoalescer, TheNewestReportOfABurstShowsWithoutAnotherCall) {
  Shown shown;
  ConversionSink sink = CoalescedSink(shown.Sink(), milliseconds(20));
  Burst(sink, 200);
  const std::u16string last = u"正在转换 (200/200)：200.jpg";
  // A long office conversion could follow: the newest text must not wait for it.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (shown.Texts().back() != last && std::chrono::steady_clock::now() < deadline)
    std::this_thread::sleep_for(milliseconds(5));
  const std::vector<std::u16string> texts = shown.Texts();
  EXPECT_EQ(texts.back(), last);
  EXPECT_LT(texts.size(), 200u);
  int before = 0;  // each shown text comes later in the burst than the one before it
  for (const std::u16string& text : texts) {
    int at = before + 1;
    while (at <= 200 && Text(at, 200) != text) ++at;
    EXPECT_LE(at, 200) << "out of order";
    before = at;
  }
}

TEST(StatusCoalescer, AZeroIntervalShowsEveryReport) {
  Shown shown;
  ConversionSink sink = CoalescedSink(shown.Sink(), milliseconds(0));
  Burst(sink, 3);
  sink.jobDone(u"完成");
  EXPECT_EQ(shown.texts, (std::vector<std::u16string>{u"正在转换 (1/3)：1.jpg", u"正在转换 (2/3)：2.jpg",
                                                      u"正在转换 (3/3)：3.jpg", u"done:完成"}));
  EXPECT_EQ(shown.progress.size(), 3u);
}

}  // namespace
