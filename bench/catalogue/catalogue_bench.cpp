// Area lookup on a full level, against a plain scan over an array of structs in the same
// run, the cost of building each readout text, and a readout over a very long name against
// one that copies it whole, and loading a list with one 10 MB field.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "catalogue/area_lookup.h"
#include "catalogue/fatal_error.h"
#include "catalogue/location_loader.h"
#include "catalogue/readout_text.h"

namespace tolvarn {
namespace {

// 1000 entries on level 0 clear of the probe point (2000, 2000); with lastMatches the
// final one holds it.
std::string LevelFile(bool lastMatches) {
  std::string bytes;
  for (int i = 0; i < kLevelCapacity; ++i) {
    const int x = (i * 37) % 1900;
    const int y = (i * 53) % 1900;
    const bool last = lastMatches && i == kLevelCapacity - 1;
    bytes += "0," + std::to_string(last ? 1990 : x) + "," + std::to_string(last ? 1990 : y) + "," +
             std::to_string(last ? 2010 : x + 60) + "," + std::to_string(last ? 2010 : y + 60) +
             "\r\nPlace number " + std::to_string(i) + "\r\n";
  }
  return bytes;
}

const LocationTable& Table(bool lastMatches) {
  static const LocationTable none = [] {
    LocationTable table;
    LoadLocationsFromBytes(table, LevelFile(false), "location.txt");
    return table;
  }();
  static const LocationTable last = [] {
    LocationTable table;
    LoadLocationsFromBytes(table, LevelFile(true), "location.txt");
    return table;
  }();
  return lastMatches ? last : none;
}

// The baseline: one struct per entry, compared float against integer, stop at the first.
struct NaiveEntry {
  std::int16_t x1, y1, x2, y2;
  std::string name;
};

std::vector<NaiveEntry> NaiveLevel(const LocationTable& table) {
  std::vector<NaiveEntry> entries;
  for (int i = 0; i < table.locCount(0); ++i) {
    const LocationRect r = table.locRect(0, i);
    entries.push_back({r.x1, r.y1, r.x2, r.y2, table.locName(0, i)});
  }
  return entries;
}

std::string NaiveFind(const std::vector<NaiveEntry>& entries, float x, float y) {
  for (const NaiveEntry& e : entries) {
    if (x >= e.x1 && y >= e.y1 && x <= e.x2 && y <= e.y2) {
      return e.name;
    }
  }
  return std::string(kUnnamedLocation);
}

void BM_FindAreaName(benchmark::State& state) {
  const LocationTable& table = Table(state.range(0) != 0);
  float x = 2000.0f;
  float y = 2000.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    std::string_view name = FindAreaName(table, 0, x, y);
    benchmark::DoNotOptimize(name);
  }
}

void BM_NaiveScan(benchmark::State& state) {
  const std::vector<NaiveEntry> entries = NaiveLevel(Table(state.range(0) != 0));
  float x = 2000.0f;
  float y = 2000.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    benchmark::DoNotOptimize(y);
    std::string name = NaiveFind(entries, x, y);
    benchmark::DoNotOptimize(name);
  }
}

// Argument 0: no entry matches (the worst case); 1: only the last one does.
BENCHMARK(BM_FindAreaName)->ArgName("lastMatches")->Arg(0)->Arg(1);
BENCHMARK(BM_NaiveScan)->ArgName("lastMatches")->Arg(0)->Arg(1);

void BM_BuildStatusText(benchmark::State& state) {
  std::int32_t tileX = 430;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tileX);
    std::string text = BuildStatusText("Castle of the north gate", tileX, 245, 0);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BuildStatusText);

void BM_BuildMessageText(benchmark::State& state) {
  std::int32_t tileX = 430;
  for (auto _ : state) {
    benchmark::DoNotOptimize(tileX);
    std::string text = BuildMessageText("Castle of the north gate", tileX, 245, 0);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_BuildMessageText);

// One whole pointer move's worth of catalogue work: lookup, two tiles, status text.
void BM_PointerReadout(benchmark::State& state) {
  const LocationTable& table = Table(false);
  float x = 2000.0f;
  for (auto _ : state) {
    benchmark::DoNotOptimize(x);
    const std::string_view name = FindAreaName(table, 0, x, x);
    std::string text = BuildStatusText(name, MapToTile(x, 4), MapToTile(x, 4), 0);
    benchmark::DoNotOptimize(text);
  }
}
BENCHMARK(BM_PointerReadout);

// One area on level 1 whose name is `nameBytes` letters long, covering the probe point.
const LocationTable& NamedTable(std::int64_t nameBytes) {
  static std::map<std::int64_t, LocationTable> tables;
  auto [at, added] = tables.try_emplace(nameBytes);
  if (added) {
    LoadLocationsFromBytes(
        at->second,
        "1,0,0,1023,1023\r\n" + std::string(static_cast<std::size_t>(nameBytes), 'n') + "\r\n",
        "location.txt");
  }
  return at->second;
}

// A pointer move and a press over that area: lookup, tiles and both texts. A long name must
// cost what a short one costs; compare the two arguments in one run.
void BM_ReadoutOverName(benchmark::State& state) {
  const LocationTable& table = NamedTable(state.range(0));
  // Read anew each time, so that nothing is worked out once for all iterations.
  volatile float probe = 500.0f;
  for (auto _ : state) {
    const float x = probe;
    const std::string_view name = FindAreaName(table, 1, x, x);
    std::string status = BuildStatusText(name, MapToTile(x, 4), MapToTile(x, 4), 1);
    std::string message = BuildMessageText(name, MapToTile(x, 4), MapToTile(x, 4), 1);
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(message);
  }
}

// The baseline of the same work that copies the name and puts all of it in both texts.
void BM_ReadoutCopyingWholeName(benchmark::State& state) {
  const LocationTable& table = NamedTable(state.range(0));
  // Read anew each time, so that nothing is worked out once for all iterations.
  volatile float probe = 500.0f;
  for (auto _ : state) {
    const float x = probe;
    const std::string name(FindAreaName(table, 1, x, x));
    const std::string tail = HexText(MapToTile(x, 4)) + ", " + HexText(MapToTile(x, 4)) + ", 1 ";
    std::string status = "[" + name + "] Teleport coordinates: " + tail;
    std::string message = "[" + name + "]\r\n\r\nAlt+214 Teleport coordinates: " + tail;
    benchmark::DoNotOptimize(status);
    benchmark::DoNotOptimize(message);
  }
}

// Argument: the name's length in bytes: short, the most that is shown whole, 10 MB.
BENCHMARK(BM_ReadoutOverName)->ArgName("nameBytes")->Arg(24)->Arg(1000)->Arg(10'000'000);
BENCHMARK(BM_ReadoutCopyingWholeName)->ArgName("nameBytes")->Arg(24)->Arg(1000)->Arg(10'000'000);

// A 10 MB field: 0, a digit string reported as an Overflow; 1, a name that loads.
const std::string& LongFieldFile(std::int64_t which) {
  static const std::string digits = "0," + std::string(10'000'000, '7') + ",1,2,3\r\nA\r\n";
  static const std::string name = "0,0,0,9,9\r\n" + std::string(10'000'000, 'n') + "\r\n";
  return which == 0 ? digits : name;
}

// Loading a list with one 10 MB field, against the floor of one pass over its bytes in the
// same run (counting line ends).
void BM_LoadLongField(benchmark::State& state) {
  const std::string& bytes = LongFieldFile(state.range(0));
  for (auto _ : state) {
    LocationTable table;
    try {
      LoadLocationsFromBytes(table, bytes, "location.txt");
    } catch (const FatalError& error) {
      benchmark::DoNotOptimize(error.what());
    }
    benchmark::DoNotOptimize(table);
  }
}

void BM_OnePassFloor(benchmark::State& state) {
  const std::string& bytes = LongFieldFile(state.range(0));
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::count(bytes.begin(), bytes.end(), '\n'));
  }
}

// Argument 0: a 10 MB digit string; 1: a 10 MB name.
BENCHMARK(BM_LoadLongField)->ArgName("name")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OnePassFloor)->ArgName("name")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace tolvarn
