// display::SetLoopSource: another loop's descriptors share NextEvent's wait (headless here, the
// X11 display polls the same way): a ready descriptor ends a long wait and is dispatched, a
// deadline of the source shortens the wait, a wait with no time still gives the source its
// turn, and the display's own events still come.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include "display/display.h"
#include "display/headless/headless.h"

namespace display {
namespace {

class PipeSource : public LoopSource {
 public:
  PipeSource() { EXPECT_EQ(pipe2(fds_, O_NONBLOCK | O_CLOEXEC), 0); }
  ~PipeSource() override {
    close(fds_[0]);
    close(fds_[1]);
  }
  void Prepare(std::vector<pollfd> *fds, int *timeoutMs) override {
    ++prepared;
    fds->push_back(pollfd{fds_[0], POLLIN, 0});
    if (deadlineMs >= 0 && (*timeoutMs < 0 || deadlineMs < *timeoutMs)) *timeoutMs = deadlineMs;
  }
  void Dispatch(const pollfd *fds, size_t count) override {
    ++dispatched;
    ASSERT_EQ(count, 1u);
    if (fds[0].revents & POLLIN) {
      char c;
      while (read(fds_[0], &c, 1) == 1) ++bytesRead;
    }
  }
  void Poke() { ASSERT_EQ(write(fds_[1], "x", 1), 1); }

  int fds_[2] = {-1, -1};
  int prepared = 0, dispatched = 0, bytesRead = 0;
  int deadlineMs = -1;
};

class LoopSourceTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Open()); }
  void TearDown() override { SetLoopSource(nullptr); }
};

TEST_F(LoopSourceTest, ReadyDescriptorEndsTheWaitAndIsDispatched) {
  PipeSource source;
  SetLoopSource(&source);
  source.Poke();
  Event ev;
  // Without the source's descriptor in the poll this would sleep for the whole ten minutes.
  EXPECT_FALSE(NextEvent(&ev, 600000));
  EXPECT_EQ(source.bytesRead, 1);
  EXPECT_EQ(source.prepared, source.dispatched);
}

TEST_F(LoopSourceTest, SourceDeadlineShortensAForeverWait) {
  PipeSource source;
  source.deadlineMs = 1;
  SetLoopSource(&source);
  Event ev;
  EXPECT_FALSE(NextEvent(&ev, -1));  // ends by the source's deadline, not never
  EXPECT_GE(source.dispatched, 1);
  EXPECT_EQ(source.bytesRead, 0);
}

TEST_F(LoopSourceTest, AWaitWithNoTimeGivesTheSourceAPollingTurn) {
  PipeSource source;
  SetLoopSource(&source);
  source.Poke();
  Event ev;
  EXPECT_FALSE(NextEvent(&ev, 0));
  EXPECT_EQ(source.bytesRead, 1);
  EXPECT_EQ(source.prepared, source.dispatched);
}

TEST_F(LoopSourceTest, DisplayEventsStillComeAndNoSourceMeansNoCall) {
  PipeSource source;
  SetLoopSource(&source);
  Surface *s = CreateSurface(Rect{0, 0, 50, 50}, SurfaceOptions{});
  ASSERT_NE(s, nullptr);
  ShowSurface(s, true);  // the display reports the uncovered surface
  Event ev;
  ASSERT_TRUE(NextEvent(&ev, 600000));
  EXPECT_EQ(ev.type, EventType::Exposed);
  SetLoopSource(nullptr);
  int before = source.prepared;
  source.Poke();
  while (NextEvent(&ev, 0)) {
  }
  EXPECT_EQ(source.prepared, before);
  EXPECT_EQ(source.bytesRead, 0);
  DestroySurface(s);
}

}  // namespace
}  // namespace display
