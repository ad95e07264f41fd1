/*
 * Renders the demo levels and writes them to a folder as BMP files, with a text list of the areas
 * on them. RenderLevel builds a height field, paints terrain and roads from it, and lays the areas
 * over them; LocationText lists those same areas. WriteDemoSet checks the folder first, then adds
 * each file to a StagedSet and commits once all are made.
 */
#include "tools/demo_maps/demo_maps.h"

#include <new>
#include <stdexcept>
#include <string>
#include <system_error>

#include "bmp/bmp_encoder.h"
#include "catalogue/utf8_path.h"
#include "tools/demo_maps/area_painting.h"
#include "tools/demo_maps/canvas.h"
#include "tools/demo_maps/staged_set.h"
#include "tools/demo_maps/terrain.h"

namespace tolvarn::demo {

std::uint32_t OutlineColour(int level) { return Style(level).outline; }

std::vector<std::uint32_t> RenderLevel(int level) {
  const LevelStyle& style = Style(level);
  const int size = MapExtent(level);
  std::vector<std::uint16_t> heights = HeightField(size, style);
  // The areas change the field before terrain and roads are painted, as both are given it.
  RaiseAreas(heights, size, level, style.seaLevel);

  Canvas canvas(size);
  PaintTerrain(canvas, heights, style);
  PaintRoads(canvas, heights, level, style);
  // Later areas first, so that an area listed earlier lies on top, as it wins the lookup.
  const auto& areas = DemoAreas();
  for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
    if (it->level == level) PaintArea(canvas, *it, style);
  }
  PaintGrid(canvas, style);
  // Outlines and then names follow all fills and the grid, so that a neighbouring area's picture
  // cannot cover them.
  for (auto it = areas.rbegin(); it != areas.rend(); ++it) {
    if (it->level == level) PaintOutline(canvas, *it, style.outline);
  }
  for (const DemoArea& a : areas) {
    if (a.level == level) PaintName(canvas, a, style);
  }
  // pixels() gives a reference, so without the move the whole picture would be copied.
  return std::move(canvas.pixels());
}

std::string LocationText() {
  std::string out;
  for (const DemoArea& a : DemoAreas()) {
    out += std::to_string(a.level) + ", " + std::to_string(a.x1) + ", " + std::to_string(a.y1) +
           ", " + std::to_string(a.x2) + ", " + std::to_string(a.y2) + "\r\n";
    out += a.name;
    out += "\r\n";
  }
  // A level of -1 stands where the next record would start, and ends the list.
  out += "-1\r\n";
  return out;
}

std::vector<std::string> DemoSetFileNames() {
  std::vector<std::string> names = {std::string(kLocationFileName)};
  for (int level = 0; level < kLevelCount; ++level) {
    names.push_back(LevelFileName(level));
  }
  return names;
}

void WriteDemoSet(const std::filesystem::path& dir, bool replace) {
  std::error_code error;
  // Every refusal before the first write, so that a refused run leaves the folder as it was.
  std::vector<std::string> present;
  for (const std::string& name : DemoSetFileNames()) {
    // symlink_status does not follow links, so even a link whose target is missing is seen, and
    // refused whether or not replace is set.
    const std::filesystem::file_status status = std::filesystem::symlink_status(dir / name, error);
    if (std::filesystem::is_symlink(status)) {
      throw std::runtime_error("refusing to replace " + Utf8FromPath(dir / name) +
                               ", which is a symbolic link");
    }
    if (std::filesystem::exists(status)) {
      present.push_back(name);
    }
  }
  if (!present.empty() && !replace) {
    std::string list;
    for (const std::string& name : present) {
      list += (list.empty() ? "" : ", ") + name;
    }
    throw std::runtime_error(Utf8FromPath(dir) + " already holds " + list +
                             "; refusing to overwrite a set of maps (--force replaces it)");
  }
  StagedSet set(dir);
  // The location list is moved in last: up to then the folder's own list stays.
  std::string name;
  // name follows the file being made, so that the out-of-memory message can tell which one it was.
  try {
    for (int level = 0; level < kLevelCount; ++level) {
      name = LevelFileName(level);
      const int size = MapExtent(level);
      set.add(name, tolvarn::bmp::EncodeBmp24(size, size, RenderLevel(level)));
    }
    name = kLocationFileName;
    set.add(name, LocationText());
  } catch (const std::bad_alloc&) {
    throw std::runtime_error("out of memory while making " + name);
  }
  set.commit();
}

}  // namespace tolvarn::demo
