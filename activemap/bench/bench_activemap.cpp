// Benchmark of the map control: the cost of one animation frame (the
// stretched copy of the shown part of the picture, 1000 markers, the
// repaint) at each level of the world and of the European picture, of a
// whole 80-step zoom (39 frames), and of reading a picture.
//   activemap_bench [MARKERS]   (offscreen unless QT_QPA_PLATFORM is set)
#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QRandomGenerator>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "kintrail/activemap/activemap2.h"
#include "mapgeometry.h"
#include "mappicture.h"

namespace {

// Milliseconds of CPU time used by the calling thread alone, so time the thread spends sleeping or
// waiting is not counted, unlike the wall-clock timings.
double ThreadCpuMs() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return double(now.tv_sec) * 1e3 + double(now.tv_nsec) / 1e6;
}

// Resident memory in KiB, read from the VmRSS line of /proc/self/status; gives 0 when the file
// cannot be read or has no such line.
long ResidentKiB() {
  std::ifstream status("/proc/self/status");
  std::string key;
  long value = 0;
  while (status >> key) {
    if (key == "VmRSS:") {
      status >> value;
      return value;
    }
    // Skips the rest of a line whose first word is not VmRSS (up to 1024 characters), so the next
    // read starts at the next key.
    status.ignore(1 << 10, '\n');
  }
  return 0;
}

struct Spread {
  double median, p95, worst;
};
// Sorts its own copy and picks entries by index: with 200 samples the median is entry 100 and p95
// is entry 190; with 5 samples the median is entry 2 and p95 is entry 4, the worst.
Spread Summarise(std::vector<double> times) {
  std::sort(times.begin(), times.end());
  return {times[times.size() / 2], times[times.size() * 95 / 100], times.back()};
}

// Sends a press and then a release at the client point where the geographic point lies in the
// current view. The control zooms on a left button's release (there is no move between the two
// events) but on a right button's press.
void Click(TActiveMap2& map, float longitude, float latitude, Qt::MouseButton button) {
  const kt::activemap::TPoint p =
      kt::activemap::GeoToClient(map.View(), map.width(), map.height(), longitude, latitude);
  const QPointF at(p.X, p.Y);
  QMouseEvent press(QEvent::MouseButtonPress, at, map.mapToGlobal(at), button, button,
                    Qt::NoModifier);
  QApplication::sendEvent(&map, &press);
  QMouseEvent release(QEvent::MouseButtonRelease, at, map.mapToGlobal(at), button, Qt::NoButton,
                      Qt::NoModifier);
  QApplication::sendEvent(&map, &release);
}

// One frame, many times: a one-step zoom to where the map already is draws
// exactly one animation frame.
void FrameRow(TActiveMap2& map, const char* what) {
  // The centre of the current view, so each one-frame zoom targets where the map already is.
  const float lon = (map.View().Left + map.View().Right) / 2;
  const float lat = (map.View().Top + map.View().Bottom) / 2;
  std::vector<double> wall, cpu;
  for (int i = 0; i < 200; ++i) {
    QElapsedTimer timer;
    timer.start();
    const double cpu0 = ThreadCpuMs();
    // Same level and one step, so each of the 200 calls draws exactly one frame; the frame
    // interval is 0 here, so no pacing sleep is timed.
    map.ZoomIt(map.CurrentMap(), map.Level(), map.Level(), lon, lat, 1);
    cpu.push_back(ThreadCpuMs() - cpu0);
    wall.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  // Columns: median, p95 and worst wall time, then median thread CPU time.
  const Spread w = Summarise(wall), c = Summarise(cpu);
  std::printf("%-34s %8.2f %8.2f %8.2f %10.2f\n", what, w.median, w.p95, w.worst, c.median);
}

}  // namespace

int main(int argc, char** argv) {
  // The last argument 0 keeps a QT_QPA_PLATFORM already set in the environment.
  setenv("QT_QPA_PLATFORM", "offscreen", 0);
  QApplication app(argc, argv);
  // A non-numeric argument gives atoi's 0 markers.
  const int markers = argc > 1 ? std::atoi(argv[1]) : 1000;
  const QString folder = QCoreApplication::applicationDirPath() + "/";

  // Reading the pictures (JPEG decoding and the halved copies).
  for (const auto& file : TActiveMap2::kStandardMaps) {
    std::vector<double> times;
    for (int i = 0; i < 5; ++i) {
      QElapsedTimer timer;
      timer.start();
      // The picture is dropped at the end of each pass, so all five reads decode the file again.
      const auto picture = kt::activemap::TMapPicture::Load(folder + file.FileName);
      times.push_back(double(timer.nsecsElapsed()) / 1e6);
    }
    std::printf("read %-24s %8.1f ms (median of 5)\n", file.FileName, Summarise(times).median);
  }

  TActiveMap2 map;
  map.SetStandardMaps(folder);
  map.Init();
  map.show();
  // The cost of drawing, without the pacing of an animation's frames.
  map.SetFrameInterval(0);
  // A fixed seed puts the same markers in the same places on every run, so the timings can be
  // compared. Latitudes fall in [-60, 72) and longitudes in [-180, 180).
  QRandomGenerator random(42);
  for (int i = 0; i < markers; ++i)
    map.AddLocation("L" + std::to_string(i), float(-60 + random.bounded(132.0)),
                    float(-180 + random.bounded(360.0)), 4, nullptr);
  // The map is drawn first and the markers over it.
  map.RedrawMap();
  map.ShowAllLocations(0);
  std::printf("\n%d markers, control %dx%d at device pixel ratio %.1f\n", markers, map.width(),
              map.height(), map.devicePixelRatioF());
  std::printf("%-34s %8s %8s %8s %10s\n", "one frame (ms)", "median", "p95", "worst", "cpu median");

  FrameRow(map, "world, level 0 (all markers shown)");
  map.SetShowLocationOptions(true);
  FrameRow(map, "world, level 0, with names");
  map.SetShowLocationOptions(false);
  // Left clicks near Paris go from level 0 to 1, then to 2, and the third switches to the European
  // picture at level 1. The right click brings it to level 0.
  Click(map, 2.35f, 48.85f, Qt::LeftButton);
  FrameRow(map, "world, level 1");
  Click(map, 2.35f, 48.85f, Qt::LeftButton);
  FrameRow(map, "world, level 2");
  Click(map, 2.35f, 48.85f, Qt::LeftButton);
  FrameRow(map, "Europe, level 1");
  Click(map, 2.35f, 48.85f, Qt::RightButton);
  FrameRow(map, "Europe, level 0 (halved copy)");
  // Nearest-pixel copying for one row, then averaging again.
  map.SetStretchBltMode(TActiveMap2::kColorOnColor);
  FrameRow(map, "Europe, level 0 (nearest pixel)");
  map.SetStretchBltMode(TActiveMap2::kHalftone);
  map.SetShowLocationOptions(true);
  FrameRow(map, "Europe, level 0, with names");
  map.SetShowLocationOptions(false);
  // Two left clicks take the European picture from level 0 to level 2.
  Click(map, 2.35f, 48.85f, Qt::LeftButton);
  Click(map, 2.35f, 48.85f, Qt::LeftButton);
  FrameRow(map, "Europe, level 2");

  // Whole zooms: 39 frames each, in and out on the European picture.
  std::vector<double> zooms;
  // Only the zoom in (level 1 to 2) is timed; the right click before it just resets the level.
  for (int i = 0; i < 10; ++i) {
    Click(map, 2.35f, 48.85f, Qt::RightButton);  // level 2 -> 1
    QElapsedTimer timer;
    timer.start();
    Click(map, 2.35f, 48.85f, Qt::LeftButton);  // level 1 -> 2
    zooms.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  const Spread z = Summarise(zooms);
  std::printf("\nzoom of 80 steps (39 frames): median %.1f ms, worst %.1f ms (%.2f ms a frame)\n",
              z.median, z.worst, z.median / 39);
  // Pacing back on, so this zoom includes the sleeps between frames.
  map.SetFrameInterval(16);
  zooms.clear();
  for (int i = 0; i < 5; ++i) {
    Click(map, 2.35f, 48.85f, Qt::RightButton);
    QElapsedTimer timer;
    timer.start();
    Click(map, 2.35f, 48.85f, Qt::LeftButton);
    zooms.push_back(double(timer.nsecsElapsed()) / 1e6);
  }
  std::printf("the same zoom paced at 16 ms a frame: median %.1f ms\n", Summarise(zooms).median);
  // Whole MiB: the KiB figure is divided by 1024 with the remainder dropped.
  std::printf("resident memory: %ld MiB\n", ResidentKiB() / 1024);
  return 0;
}
