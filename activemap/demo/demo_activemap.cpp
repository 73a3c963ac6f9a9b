// The map control alone in a window, with a few markers, to try it by hand:
//   cmake --build build --target activemap_demo && build/bin/activemap_demo [names]
// A click on a marker prints the markers under it.
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "kintrail/activemap/activemap2.h"

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  TActiveMap2 map;
  map.setWindowTitle(QStringLiteral("Kintrail map"));
  map.SetStandardMaps(QCoreApplication::applicationDirPath() + "/");
  map.SetSelectPrecision(2);
  // Names are drawn only when the first argument is exactly "names".
  map.SetShowLocationOptions(argc > 1 && std::strcmp(argv[1], "names") == 0);
  // Init throws EMapPictureError when the world picture cannot be read; the demo then exits with
  // 1.
  try {
    map.Init();
  } catch (const EMapPictureError& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  struct City {
    const char* name;
    const char* latitude;  // the server's packed form
    const char* longitude;
  };
  // Packed coordinate text, turned into degrees by ConvertLL; AddLocation takes latitude before
  // longitude.
  const City cities[] = {{"Paris", "485100", "22100"},       {"London", "513036", "-749"},
                         {"New York", "404246", "-740036"},  {"Sydney", "-335206", "1511236"},
                         {"Reykjavik", "640900", "-215624"}, {"Cape Town", "-335512", "182518"},
                         {"Montreal", "453000", "-733400"},  {"Perth", "-315700", "1155136"},
                         {"Berlin", "523112", "132400"},     {"Rome", "415400", "123000"}};
  for (const City& city : cities)
    map.AddLocation(city.name, TActiveMap2::ConvertLL(city.latitude),
                    TActiveMap2::ConvertLL(city.longitude), 4, nullptr);
  // Because this signal is connected, a click on a marker emits it instead of zooming.
  QObject::connect(&map, &TActiveMap2::OnClickOnLocation,
                   [](TActiveMap2* sender, Qt::MouseButton, Qt::KeyboardModifiers, int x, int y) {
                     // Lists every marker under the point: each call starts after the marker found
                     // before and returns null when no further marker is there.
                     for (TLocation* l = sender->GetLocationAtPos(x, y); l;
                          l = sender->GetLocationAtPos(x, y, l))
                       std::printf("clicked %s\n", l->LocationName.c_str());
                     std::fflush(stdout);
                   });
  map.RedrawMap();
  // Draws marker names only when the names option was given.
  map.ShowAllLocations(map.ShowLocationOptions() ? TActiveMap2::kShowNames : 0);
  map.show();
  return app.exec();
}
