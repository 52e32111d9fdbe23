// The run's frame statistics: quantiles over all frames and per screen, on the wall clock
// and in CPU time, the worst frame and its screen, kept compact.

#include <gtest/gtest.h>

#include "app/FrameStats.h"

using engine::platform::FrameStats;
using engine::platform::MemoryFigures;

namespace {

// The CPU time is a share of the wall time, as when the thread waits for a core or for
// the display.
FrameStats::Frame frame(double updateMs, double drawMs, double presentMs, const char* screen, double cpuShare = 1.0) {
    FrameStats::Frame f{updateMs / 1000.0, drawMs / 1000.0, presentMs / 1000.0, screen};
    f.updateCpu = f.update * cpuShare;
    f.drawCpu = f.draw * cpuShare;
    f.presentCpu = f.present * cpuShare;
    return f;
}

}  // namespace

TEST(FrameStatsTest, QuantilesWorstAndScreensOverAllFrames) {
    FrameStats stats;
    // With no frames yet, a quantile is 0 and the worst frame names no screen.
    EXPECT_EQ(stats.quantile(0.5, FrameStats::Part::Whole), 0.0);
    EXPECT_EQ(stats.worst().screen, "");
    // Menu: 1..10 ms of drawing; map: 2 frames, one the run's worst.
    for (int i = 1; i <= 10; ++i) stats.add(frame(0.5, i, 0.1, "SceneMenu"));
    // This frame totals 30 + 5 + 0.1 = 35.1 ms, but its drawing is ordinary, so it tops Update and
    // Whole and not Draw.
    stats.add(frame(30.0, 5.0, 0.1, "TransitionFade>SceneMap"));
    stats.add(frame(0.5, 2.0, 0.1, "TransitionFade>SceneMap"));
    // The menu comes back after the map; the frame has to join the menu's existing row.
    stats.add(frame(0.5, 3.0, 0.1, "SceneMenu"));
    EXPECT_EQ(stats.count(), 13u);

    // Sorted, the draw times are 1, 2, 2, 3, 3, 4, 5, 5, 6, 7, 8, 9, 10 ms.
    EXPECT_NEAR(stats.quantile(0.5, FrameStats::Part::Draw), 0.005, 1e-6);  // nearest rank: the 7th of 13
    EXPECT_NEAR(stats.quantile(1.0, FrameStats::Part::Update), 0.030, 1e-6);
    EXPECT_NEAR(stats.quantile(0.0, FrameStats::Part::Draw), 0.001, 1e-6);
    // Whole ranks each frame's own total; adding the largest parts would give 30 + 10 + 0.1 = 40.1
    // ms.
    EXPECT_NEAR(stats.quantile(1.0, FrameStats::Part::Whole), 0.0351, 1e-6);
    const FrameStats::Frame worst = stats.worst();
    EXPECT_EQ(worst.screen, "TransitionFade>SceneMap");
    EXPECT_NEAR(worst.total(), 0.0351, 1e-6);

    const std::string report = stats.report(MemoryFigures{});
    EXPECT_NE(report.find("frames: 13\n"), std::string::npos) << report;
    EXPECT_NE(report.find("worst frame: 35.10 ms on TransitionFade>SceneMap"), std::string::npos) << report;
    // Each screen once, in the order first shown, with its own frames only.
    const auto menu = report.find("  SceneMenu ");
    const auto map = report.find("  TransitionFade>SceneMap ");
    ASSERT_NE(menu, std::string::npos) << report;
    ASSERT_NE(map, std::string::npos) << report;
    EXPECT_LT(menu, map);
    EXPECT_EQ(report.find("  SceneMenu ", menu + 1), std::string::npos);
    // The menu's totals run from 1.6 to 10.6 ms with 3.6 twice, so the 6th of 11 is 5.6.
    EXPECT_NE(report.find("      11    5.60   10.60   10.60", menu), std::string::npos) << report;
    // With two frames, the nearest rank for the middle is the first, 2.6 ms.
    EXPECT_NE(report.find("       2    2.60   35.10   35.10", map), std::string::npos) << report;
}

// Wall and CPU time are summed up apart, each over its own frames: the worst on the wall
// clock need not be the worst in CPU time.
TEST(FrameStatsTest, CpuTimeIsReportedBesideWallTime) {
    FrameStats stats;
    // Twenty frames that wait out most of their present (0.2 of the wall time is CPU),
    // and one short frame that is all CPU.
    for (int i = 0; i < 20; ++i) stats.add(frame(1.0, 4.0, 15.0, "SceneMenu", 0.2));
    stats.add(frame(1.0, 9.0, 1.0, "SceneMap"));
    EXPECT_NEAR(stats.quantile(0.5, FrameStats::Part::Whole), 0.020, 1e-6);
    EXPECT_NEAR(stats.quantile(0.5, FrameStats::Part::Whole, FrameStats::Clock::Cpu), 0.004, 1e-6);
    EXPECT_NEAR(stats.quantile(1.0, FrameStats::Part::Whole, FrameStats::Clock::Cpu), 0.011, 1e-6);
    EXPECT_NEAR(stats.quantile(1.0, FrameStats::Part::Present, FrameStats::Clock::Cpu), 0.003, 1e-6);
    const FrameStats::Frame worst = stats.worst();
    EXPECT_EQ(worst.screen, "SceneMenu");
    EXPECT_NEAR(worst.totalCpu(), 0.004, 1e-6);

    const std::string report = stats.report(MemoryFigures{});
    EXPECT_NE(report.find("ms         wall median     p99   worst   CPU median     p99   worst\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("  frame          20.00   20.00   20.00         4.00   11.00   11.00\n"), std::string::npos)
        << report;
    EXPECT_NE(report.find("worst frame: 20.00 ms on SceneMenu (CPU 4.00 ms)\n"), std::string::npos) << report;
    EXPECT_NE(report.find("  SceneMap "), std::string::npos) << report;
    EXPECT_NE(report.find("       1   11.00   11.00   11.00     11.00   11.00   11.00\n"), std::string::npos) << report;
    EXPECT_NE(report.find("      20   20.00   20.00   20.00      4.00    4.00    4.00\n"), std::string::npos) << report;
}

TEST(FrameStatsTest, TheMemoryLineSaysWhatIsResident) {
    MemoryFigures m;
    // Shifting by 20 gives whole units of 1048576 bytes, so the report's figures come out even.
    m.peakResidentBytes = 300u << 20;
    m.residentBytes = 250u << 20;
    m.residentFileBytes = 22u << 20;
    m.textureBytes = 205u << 20;
    const std::string report = FrameStats().report(m);
    EXPECT_NE(report.find("memory: peak resident 300.0 MB, resident 250.0 MB (libraries and mapped files 22.0 MB), "
                          "textures 205.0 MB, decoded pixel copies 0.0 MB\n"),
              std::string::npos)
        << report;
}
