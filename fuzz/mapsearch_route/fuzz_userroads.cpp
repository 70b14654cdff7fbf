// The user road file reader on any bytes: it adds what it can read to the graph, skips an entry
// with a bad line and reads on at the next head line, never writing past a table and never
// reading a line twice without moving on.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "mapcontrol/search/roadgraph.h"
#include "mapcontrol/search/userroads.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace mapsearch;
  static RouteNodeStore nodes(4096);
  static RoadGraph graph(nodes, 64);
  graph.ResetRouteMemory();
  graph.sx = graph.sy = 0.01;
  const auto st = ReadUserRoadsText(std::string_view(reinterpret_cast<const char*>(data), size), graph);
  if (st.entries < 0 || nodes.RouteNodeCount() > nodes.capacity()) __builtin_trap();
  return 0;
}
