/*
 * Turns the road records of map files into a graph of nodes and edges for route finding. After
 * ResetRouteMemory, ScanMapFileRoads decodes road records into shape points, decides which roads
 * are wanted and stores them through AddRouteEdge, one edge in each direction. Edges live in pages
 * that are freed together, nodes in the shared node store, and names in a list that edges refer to
 * by number. MarkRampTransitions and SplitInterstateCrossings then rework the edge lists of the
 * nodes already stored. The first failure is kept and blocks AddRouteEdge until the next reset.
 */
#include "mapcontrol/search/roadgraph.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "mapcontrol/engine/coords.h"
#include "mapcontrol/engine/displayrecord.h"
#include "mapcontrol/engine/engine.h"
#include "mapcontrol/engine/featureclass.h"
#include "mapcontrol/engine/mapfiles.h"
#include "mapcontrol/engine/streetnames.h"
#include "mapcontrol/engine/textutil.h"
#include "mapcontrol/engine/trigtables.h"

namespace mapsearch {

using namespace mapengine;

namespace {

int32_t roundHalfEven(double v) { return SafeRound(v); }

template <typename T>
T readAt(const void* rec, size_t offset) {
  T v;
  // Copying the bytes allows values at offsets that are not aligned for their type.
  std::memcpy(&v, static_cast<const uint8_t*>(rec) + offset, sizeof v);
  return v;
}

}  // namespace

// ---- routing pages --------------------------------------------------------------------------

void* RoutePages::alloc(size_t size) {
  // Sizes are rounded up to a multiple of 8, 20 becoming 24 for example, so the next piece starts
  // aligned as well.
  size = (size + 7) & ~size_t(7);
  // A request larger than a page can never be met, so it fails without marking the memory as full.
  if (size > kPageSize) return nullptr;
  // A piece never spans two pages; what is left of the current page is given up.
  if (fill_ + size > kPageSize) {
    if (pages_.size() >= maxPages_) {
      full_ = true;
      return nullptr;
    }
    pages_.emplace_back(new (std::nothrow) uint8_t[kPageSize]);
    if (!pages_.back()) {
      pages_.pop_back();
      full_ = true;
      return nullptr;
    }
    fill_ = 0;
  }
  void* p = pages_.back().get() + fill_;
  // New pieces start zeroed. linkRouteEdge relies on this when it appends an edge without setting
  // its Next.
  std::memset(p, 0, size);
  fill_ += size;
  return p;
}

void RoutePages::freeAll() {
  pages_.clear();
  // With no page left, the fill level must read as full, so that the next alloc opens a page
  // instead of reaching into an empty list.
  fill_ = kPageSize;
  full_ = false;
}

// ---- road names -----------------------------------------------------------------------------

int32_t RoadNameList::find(std::string_view text) const {
  // sorted_ holds the 1-based name numbers in the order of their texts, which permits a binary
  // search while names_ keeps the order of arrival. 0 means not found.
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), text,
                             [&](int32_t n, std::string_view t) { return std::string_view(names_[size_t(n - 1)]) < t; });
  if (it != sorted_.end() && names_[size_t(*it - 1)] == text) return *it;
  return 0;
}

int32_t RoadNameList::add(std::string_view text) {
  auto it = std::lower_bound(sorted_.begin(), sorted_.end(), text,
                             [&](int32_t n, std::string_view t) { return std::string_view(names_[size_t(n - 1)]) < t; });
  if (it != sorted_.end() && names_[size_t(*it - 1)] == text) return *it;
  // A full list answers 0, the same number that suppressed names get, so the road is still stored,
  // only without a name.
  if (count() >= kMaxNames) return 0;
  names_.emplace_back(text);
  bytes_ += int64_t(text.size()) + 1;
  const int32_t n = count();
  // Only the sorted index shifts on insertion. A number once given out stays valid, which the
  // edges holding it depend on.
  sorted_.insert(it, n);
  return n;
}

void RoadNameList::clear() {
  names_.clear();
  sorted_.clear();
  bytes_ = 0;
}

// ---- classes and geometry -------------------------------------------------------------------

int32_t BaseRoadClass(int32_t code) {
  // Codes up to 40 and the ramp code already are base classes; the others go through the feature
  // table. Codes above 255 lie outside it and give 0.
  if (code <= 40 || code == RcRamp) return code;
  if (code > 255) return 0;
  return featureClasses().FeatureClass[size_t(code)];
}

double TurnAngle(double x1, double y1, double x2, double y2, double x3, double y3) {
  // The heading of arrival, from point 2 to point 1, minus the heading of departure, from point 1
  // to point 3. Straight on gives 0, and the two corrections bring the result into -180 to 180:
  // headings of 350 and 10 give 340, which becomes -20.
  double a = HeadingOf(x1 - x2, y1 - y2) - HeadingOf(x3 - x1, y3 - y1);
  if (a > 180) a -= 360;
  if (a < -180) a += 360;
  return a;
}

double NodeTurnAngle(const TRouteNode* at, const TRouteNode* prev, const TRouteNode* next) {
  // A missing neighbour, as at the start or end of a route, counts as going straight on.
  if (!prev || !at || !next) return 0;
  return TurnAngle(at->X, at->Y, prev->X, prev->Y, next->X, next->Y);
}

TRouteNode* NearestRouteNode(const RouteNodeStore& nodes, MapUnit x, MapUnit y) {
  TRouteNode* best = nullptr;
  double bestD = 0;
  // Nodes are numbered from 1. The scan covers the whole store, a tie keeps the lower number, and
  // an empty store gives nullptr.
  for (int32_t n = 1; n <= nodes.RouteNodeCount(); ++n) {
    TRouteNode* node = nodes.RouteNodeAt(n);
    const double dx = double(node->X) - x, dy = double(node->Y) - y;
    const double d = std::sqrt(dx * dx + dy * dy);
    if (!best || d < bestD) {
      best = node;
      bestD = d;
    }
  }
  return best;
}

// ---- the graph ------------------------------------------------------------------------------

RoadGraph::RoadGraph(RouteNodeStore& nodes, size_t maxPages) : nodes_(nodes), pages_(maxPages) {
  shape_.reserve(kMaxShapePoints);
}

RoadGraph& roadGraph() {
  static RoadGraph g(routeNodes());
  return g;
}

void RoadGraph::noteError() {
  ++counters_.errors;
  NoteError();
}

bool RoadGraph::fail(std::string reason) {
  // Only the first reason is kept; later failures usually just follow from it.
  if (!failure) failure.reason = std::move(reason);
  return false;
}

void RoadGraph::ResetRouteMemory() {
  // Nodes point to edges in these pages and edges point back to nodes, so pages and node store
  // must be reset together; clearing one alone would leave dangling pointers.
  pages_.freeAll();
  names_.clear();
  counters_ = GraphCounters{};
  failure = BuildFailure{};
  nodes_.ResetNodeStore();
}

double RoadGraph::PlanarDistance(double x1, double y1, double x2, double y2) const {
  if (routeSettings().DistApprox) {
    const double dx = (x2 - x1) * sx, dy = (y2 - y1) * sy;
    return std::sqrt(dx * dx + dy * dy);
  }
  return SphereDistance(x1, y1, x2, y2);
}

TRouteEdge* RoadGraph::newEdge() {
  auto* e = static_cast<TRouteEdge*>(pages_.alloc(sizeof(TRouteEdge)));
  if (!e) {
    fail("The routing memory is full.");
    return nullptr;
  }
  counters_.edgeBytes += int64_t(sizeof(TRouteEdge));
  return e;
}

bool RoadGraph::linkRouteEdge(TRouteNode* owner, TRouteNode* target, uint8_t classCode, int32_t nameIndex,
                              int32_t length) {
  TRouteEdge* tail = nullptr;
  // One walk does two jobs: it looks for a duplicate and remembers the last edge for appending.
  // The name is not compared, so a second piece with the same target, length and class is dropped
  // even under another name.
  for (TRouteEdge* e = owner->FirstEdge; e; e = e->Next) {
    if (e->Target == target && e->Length == length && e->ClassCode == classCode) {
      noteError();  // the same road piece twice
      return true;
    }
    tail = e;
  }
  TRouteEdge* e = newEdge();
  if (!e) return false;
  e->Target = target;
  e->ClassCode = classCode;
  e->NameIndex = nameIndex;
  e->Length = length;
  // Interstates go first in every list, so the search looks at them first.
  if (!owner->FirstEdge || classCode == RcInterstate) {
    e->Next = owner->FirstEdge;
    owner->FirstEdge = e;
  } else {
    tail->Next = e;
  }
  return true;
}

bool RoadGraph::AddRouteEdge(MapUnit x1, MapUnit y1, MapUnit x2, MapUnit y2, int32_t classCode, int32_t nameIndex,
                             int32_t length) {
  // Here false means stop and true means carry on, so the pieces skipped below also return true.
  if (failure) return false;
  // A piece that ends where it starts would link a node to itself. This also drops records of
  // which only one point could be decoded.
  if (x1 == x2 && y1 == y2) return true;
  if (classCode < 1 || classCode > 100) {
    noteError();
    return true;
  }
  // A class of priority 0 is left out without counting as an error.
  if (ClassPriority(classCode) == 0) return true;
  ++counters_.edgesAdded;
  TRouteNode* n1 = nodes_.FindOrInsertNode(x1, y1);
  TRouteNode* n2 = n1 ? nodes_.FindOrInsertNode(x2, y2) : nullptr;
  if (!n1 || !n2) return fail("The route node store is full.");
  // Each node gets an edge to the other, so the road can be travelled both ways and be found from
  // either end.
  return linkRouteEdge(n2, n1, uint8_t(classCode), nameIndex, length) &&
         linkRouteEdge(n1, n2, uint8_t(classCode), nameIndex, length);
}

int32_t RoadGraph::RoadNameIndex(const ShortStr& name) {
  if (routeSettings().SuppressNames) return 0;
  const int64_t before = names_.bytes();
  const int32_t n = names_.add(name.view());
  // The difference is zero for a name already in the list, so repeated names are not counted
  // again.
  counters_.nameBytes += names_.bytes() - before;
  return n;
}

// Unlike linkRouteEdge, this puts the edge at the front whatever its class and does not look for
// duplicates.
bool RoadGraph::AddEdgeTo(int32_t length, uint8_t classCode, int32_t nameIndex, TRouteNode* owner,
                          TRouteNode* target) {
  TRouteEdge* e = newEdge();
  if (!e) return false;
  e->Target = target;
  e->ClassCode = classCode;
  e->NameIndex = nameIndex;
  e->Length = length;
  e->Next = owner->FirstEdge;
  owner->FirstEdge = e;
  return true;
}

void RoadGraph::RemoveEdgeTo(TRouteNode* owner, TRouteNode* target) {
  // link addresses the pointer that leads to the current edge, so the first edge is unlinked the
  // same way as a later one. At most one edge is removed, and its memory stays in its page until
  // the next reset.
  for (TRouteEdge** link = &owner->FirstEdge; *link; link = &(*link)->Next) {
    if ((*link)->Target == target) {
      *link = (*link)->Next;
      return;
    }
  }
}

// ---- road records ---------------------------------------------------------------------------

void RoadGraph::addShapePoint(MapUnit x, MapUnit y) {
  // The length grows from the points as they are read, so later thinning does not shorten the
  // road.
  if (!shape_.empty()) runningLength_ += PlanarDistance(shape_.back().x, shape_.back().y, x, y);
  ++counters_.pointsRead;
  // When the list is full, the newest point replaces the last, so the shape still finishes at the
  // road's true end.
  if (int(shape_.size()) >= kMaxShapePoints) shape_.back() = {x, y};
  else shape_.push_back({x, y});
}

// Drops inner points that lie within 4 map units of the line from the last kept point to the
// following point. First and last point stay, since they become the road's nodes.
void RoadGraph::purgeShapePoints() {
  if (shape_.size() < 3) return;
  std::vector<ShapePoint> kept;
  kept.reserve(shape_.size());
  kept.push_back(shape_[0]);
  for (size_t i = 1; i + 1 < shape_.size(); ++i) {
    const ShapePoint& k = kept.back();
    const ShapePoint& p = shape_[i];
    const ShapePoint& n = shape_[i + 1];
    const double dx = double(n.x) - k.x, dy = double(n.y) - k.y;
    bool near;
    // Kept point and next point coincide, so there is no line to measure against; the point goes
    // only if it lies within 4 units of them on both axes.
    if (dx == 0 && dy == 0) {
      near = std::fabs(double(p.x) - k.x) <= 4 && std::fabs(double(p.y) - k.y) <= 4;
    } else if (std::fabs(dx) > std::fabs(dy)) {
      // Dividing by the larger difference rules out a zero divisor. From (0,0) to (100,50) the
      // line has y = 20 at x = 40, so (40,23) is dropped and (40,25) is kept.
      const double lineY = k.y + (double(p.x) - k.x) * dy / dx;
      near = std::fabs(p.y - lineY) <= 4;
    } else {
      const double lineX = k.x + (double(p.y) - k.y) * dx / dy;
      near = std::fabs(p.x - lineX) <= 4;
    }
    if (near) ++counters_.purged;
    else kept.push_back(p);
  }
  kept.push_back(shape_.back());
  shape_ = std::move(kept);
}

// Fills shape_ with the record's points and returns 100 times the length measured before thinning.
// A type it does not know leaves the shape empty, which the scan takes as a sign to skip the
// record.
double RoadGraph::DecodeRoadShape(const void* record) {
  shape_.clear();
  runningLength_ = 0;
  const uint8_t type = *static_cast<const uint8_t*>(record);
  const uint8_t code = static_cast<const uint8_t*>(record)[1];
  switch (type) {
    case RkSegmentAddr:
    case RkSegment: {
      const auto* s = recordAs<TSegmentRecord>(record);
      addShapePoint(s->x, s->y);
      addShapePoint(MapUnit(int64_t(s->x) + s->dx), MapUnit(int64_t(s->y) + s->dy));
      break;
    }
    case 130: {  // a segment kind with the scale flag: start and start plus the delta like kind 2
      const auto* s = recordAs<TSegmentRecord>(record);
      addShapePoint(s->x, s->y);
      addShapePoint(MapUnit(int64_t(s->x) + s->dx), MapUnit(int64_t(s->y) + s->dy));
      break;
    }
    case RkShortSegment: {
      const auto* s = recordAs<TShortSegmentRecord>(record);
      addShapePoint(s->x, s->y);
      addShapePoint(MapUnit(int64_t(s->x) + s->dx), MapUnit(int64_t(s->y) + s->dy));
      break;
    }
    case RkPolyline32:
    case RkPolyline16:
    case RkPolyline8:
    case RkPolyline8b:
    case RkPolyline16 + RkScaledFlag:
    case RkPolyline8 + RkScaledFlag: {
      const auto* h = recordAs<TPolylineHeader>(record);
      const int kind = type & 15;
      const int n = h->count;
      // Scaled records store their steps in units of 32: a step byte of 130 means 130 - 127 = 3,
      // hence 96 map units.
      const int64_t mul = (type & RkScaledFlag) ? 32 : 1;
      int64_t x = h->anchorX, y = h->anchorY;
      addShapePoint(MapUnit(x), MapUnit(y));
      // With a step count out of range only the anchor remains, and AddRouteEdge later drops the
      // piece because both ends are equal.
      if (n > 3300 || n < 0) break;
      const uint8_t* s = h->steps();
      if (kind == 15) {
        if (n >= 1) {
          // The first byte pair is a bias shared by all steps and yields no point itself, so n
          // pairs add n - 1 points. With a first byte of 137 the bias is 10, and a step byte of 5
          // then moves x by 15.
          const int bx = int(s[0]) - 127, by = int(s[1]) - 127;
          for (int i = 1; i < n; ++i) {
            x += int64_t(bx + s[2 * i]) * mul;
            y += int64_t(by + s[2 * i + 1]) * mul;
            addShapePoint(MapUnit(x), MapUnit(y));
          }
        }
      } else {
        for (int i = 0; i < n; ++i) {
          // Kind 12 stores each step as two 32-bit numbers and kind 13 as two 16-bit ones; the
          // remaining kinds use two bytes offset by 127, so 127 means no movement.
          if (kind == 12) {
            x += int64_t(readAt<int32_t>(s, size_t(8 * i))) * mul;
            y += int64_t(readAt<int32_t>(s, size_t(8 * i + 4))) * mul;
          } else if (kind == 13) {
            x += int64_t(readAt<int16_t>(s, size_t(4 * i))) * mul;
            y += int64_t(readAt<int16_t>(s, size_t(4 * i + 2))) * mul;
          } else {
            x += int64_t(int(s[2 * i]) - 127) * mul;
            y += int64_t(int(s[2 * i + 1]) - 127) * mul;
          }
          addShapePoint(MapUnit(x), MapUnit(y));
        }
      }
      break;
    }
    case RkPoint: {
      const auto* p = recordAs<TPointRecord>(record);
      addShapePoint(p->x, p->y);
      break;
    }
    case RkPlace:
    case RkLabel: {
      const auto* p = recordAs<TPlaceRecord>(record);
      addShapePoint(p->x, p->y);
      break;
    }
    default:
      if (type & RkScaledFlag && (type & 0x9F) >= 12) {  // the other scaled polylines: the start only
        const auto* h = recordAs<TPolylineHeader>(record);
        addShapePoint(h->anchorX, h->anchorY);
      }
      break;
  }
  // Interstates and ramps keep their decoded points. The test looks at the record's own code, so a
  // road that the scan raises to interstate by its "I-" name is still thinned.
  if (code != RcRamp && featureClasses().FeatureClass[code] != RcInterstate) purgeShapePoints();
  return runningLength_ * 100;
}

bool RoadGraph::ScanMapFileRoads(int index, bool corridorMode) {
  Engine& e = engine();
  MapFiles& files = mapFiles();
  // An index without a file means there is nothing to read, which is not a failure.
  if (index < 1 || index > files.count()) return true;
  files.SelectMapFile(index);  // its answer is whether the file shows at this scale: routing reads it anyway
  const RecordStore& records = e.records;
  const int32_t lastId = records.RecordLastId;
  const FeatureClasses& fc = featureClasses();
  // Both carry over from record to record: a road takes the name and the label set by records
  // before it, so the records must be read in id order.
  ShortStr name, label;
  int32_t lastRef = -1;
  bool ok = true;
  for (int32_t id = 1; id <= lastId && ok; ++id) {
    const void* rec = records.RecordById(id);
    if (!rec) continue;
    const uint8_t type = *static_cast<const uint8_t*>(rec);
    switch (type) {
      case RkBox: {
        const auto* b = recordAs<TBoxRecord>(rec);
        const uint8_t cls = fc.FeatureClass[b->style];
        // The box's count includes the box itself, and the loop adds the last step: a box at id
        // 100 with count 25 moves id to 124, and reading goes on at 125. The lower limit of 0
        // keeps a zero count from moving backwards.
        if (cls < 9 || cls > 14) id += std::max<int32_t>(b->count - 1, 0);
        name.clear();
        continue;
      }
      case RkText:
      case RkValueList:
        continue;
      case RkSeparator:
        name.clear();
        continue;
      case RkLabel: {
        const auto* p = recordAs<TPlaceRecord>(rec);
        if ((p->feature == 5 || p->feature == 6 || p->feature == 7) && p->valueA == 0 && p->feature != 5) {
          const ShortStr t = p->name();
          if (t.at1(1) == '?') {
            label.clear();
          } else {
            // Only the part before a colon is kept, so "12A:NORTH" becomes "12A"; without a colon
            // the whole text stays.
            const int colon = PosOf(t, ":");
            label = colon ? t.cutTo(colon - 1) : t;
          }
        }
        continue;
      }
      case RkNameRef: {
        const int32_t ref = recordAs<TNameRefRecord>(rec)->textId;
        if (ref != lastRef) {
          lastRef = ref;
          // A reference outside the file's records leaves the roads that follow without a name.
          if (ref <= 0 || ref > lastId) {
            name.clear();
          } else {
            name = ExpandName(records.RecordText(ref).cutTo(80), e.names);
            ExpandNameCodes(name, e.names);
            // The name list compares exact text, so upper case lets spellings that differ only in
            // case share one entry.
            UpperStr(name);
          }
        }
        continue;
      }
      default:
        break;
    }
    int32_t code = static_cast<const uint8_t*>(rec)[1];
    if (code <= 7) continue;
    // An "I-" road of a census class that is no interstate routes as one; the loaded record keeps
    // its own code (the map drawn from it must not change).
    if (name.view().starts_with("I-") && code >= 40 && code <= 92 && fc.FeatureClass[size_t(code)] != RcInterstate)
      code = RcInterstate;
    // This must come after the "I-" test, which looks at the record's full code range and not at
    // the reduced class.
    code = BaseRoadClass(code);
    if (!((code >= RcInterstate && code <= RcStreet) || code == RcRamp)) continue;
    const double length = DecodeRoadShape(rec);
    if (shape_.empty()) continue;
    const ShapePoint first = shape_.front(), last = shape_.back();
    bool take;
    if (corridorMode) {
      if (highwayScan) {
        take = true;
        if (code == RcInterstate) code = RcHighwayInterstate;
      } else {
        // One end on the corridor is enough, so roads crossing its edge are kept. With no test
        // installed, nothing is taken.
        take = onCorridor && (onCorridor(first.x, first.y) || onCorridor(last.x, last.y));
      }
    } else {
      // The midpoint between the two ends decides, not the ends. With a centre of 1000 and a span
      // of 500, ends at 400 and 1400 have their middle at 900 and pass on that axis, although one
      // end lies outside.
      const double mx = (double(first.x) + last.x) / 2, my = (double(first.y) + last.y) / 2;
      take = (std::fabs(mx - firstX) < detailSpanX && std::fabs(my - firstY) < detailSpanY) ||
             (std::fabs(mx - secondX) < detailSpanX && std::fabs(my - secondY) < detailSpanY);
    }
    if (!take) continue;
    // Name and label form one entry, separated by a tab, so the same road under another label gets
    // its own number.
    ShortStr full = name;
    full += '\t';
    full += label;
    const int32_t nameIndex = RoadNameIndex(full);
    const int count = int(shape_.size());
    // Normally the whole road becomes one edge between its ends, carrying the full measured
    // length. With extra shape each piece between two points becomes an edge with its own length,
    // so bends turn into nodes; shapes that fill the point list fall back to one edge.
    if (!routeSettings().UseExtraShape || count < 3 || count > kMaxShapePoints - 1) {
      ok = AddRouteEdge(first.x, first.y, last.x, last.y, code, nameIndex, roundHalfEven(length));
    } else {
      for (int i = 1; i < count && ok; ++i) {
        const ShapePoint a = shape_[size_t(i - 1)], b = shape_[size_t(i)];
        ok = AddRouteEdge(a.x, a.y, b.x, b.y, code, nameIndex, roundHalfEven(PlanarDistance(a.x, a.y, b.x, b.y) * 100));
      }
    }
  }
  return ok && !failure;
}

// ---- interstate post-passes -----------------------------------------------------------------

void RoadGraph::MarkRampTransitions() {
  std::vector<TRouteEdge*> edges;
  for (int32_t n = 1; n <= nodes_.RouteNodeCount(); ++n) {
    TRouteNode* node = nodes_.RouteNodeAt(n);
    edges.clear();
    int exactly9 = 0;
    bool any9 = false, anyRamp = false;
    for (TRouteEdge* e = node->FirstEdge; e && edges.size() < 100; e = e->Next) {
      edges.push_back(e);
      if (e->ClassCode == RcInterstate) ++exactly9;
      // Masking with 0x7F removes the rejected mark, so the class is recognised whether or not the
      // edge was marked before.
      const int32_t base = BaseRoadClass(e->ClassCode & 0x7F);
      any9 = any9 || base == RcInterstate;
      anyRamp = anyRamp || base == RcRamp;
    }
    if (exactly9 == 1 || !any9 || !anyRamp) continue;  // no pair of an interstate and a ramp here
    // The first pass rejects an edge for any bad pairing, the second clears it again if at least
    // one pairing is good. A ramp meeting two interstate edges at 120 and 30 degrees therefore
    // ends up allowed, whatever the order of the edges.
    for (int pass = 1; pass <= 2; ++pass) {
      for (TRouteEdge* a : edges) {
        const int32_t ca = BaseRoadClass(a->ClassCode & 0x7F);
        if (ca != RcInterstate && ca != RcRamp) continue;
        for (TRouteEdge* b : edges) {
          if (a == b) continue;
          const int32_t cb = BaseRoadClass(b->ClassCode & 0x7F);
          TRouteEdge* checked = nullptr;
          if (ca == RcInterstate && cb == RcRamp) {
            // Leaving the interstate, the mark belongs on the ramp edge going out of this node.
            // Entering it, it belongs on the ramp's edge into this node, which is kept in the
            // neighbour's list and has to be looked up there.
            checked = b;
          } else if (ca == RcRamp && cb == RcInterstate) {
            for (TRouteEdge* back = a->Target->FirstEdge; back; back = back->Next)
              if (back->Target == node) {
                checked = back;
                break;
              }
          }
          if (!checked) continue;
          const double angle = NodeTurnAngle(node, a->Target, b->Target);
          // The turn must be greater than 0 and less than 80 degrees: 30 passes, while 0, 80 and
          // all negative angles are rejected.
          const bool bad = angle <= 0 || angle >= 80;
          if (pass == 1 && bad) checked->ClassCode |= kRejectedBit;
          if (pass == 2 && !bad) checked->ClassCode &= uint8_t(~kRejectedBit);
        }
      }
    }
  }
}

void RoadGraph::SplitInterstateCrossings() {
  // Taken before the loop, because the twins are appended to the same store and must not be
  // examined themselves.
  const int32_t existing = nodes_.RouteNodeCount();
  int32_t splits = 0;
  std::vector<TRouteEdge*> edges;
  for (int32_t n = 1; n <= existing && !failure; ++n) {
    TRouteNode* node = nodes_.RouteNodeAt(n);
    edges.clear();
    int interstates = 0, others = 0;
    for (TRouteEdge* e = node->FirstEdge; e && edges.size() < 100; e = e->Next) {
      // The edges are collected first because the relinking below overwrites their Next pointers.
      edges.push_back(e);
      const int32_t base = BaseRoadClass(e->ClassCode & 0x7F);
      if (base == RcInterstate) ++interstates;
      else if (base != RcRamp) ++others;
    }
    // A split needs at least two interstate edges and two edges of other roads, ramps not counted.
    // An interstate that merely meets the end of a single road stays joined to it.
    if (interstates <= 1 || others <= 1) continue;
    TRouteNode* twin = nodes_.NewRouteNode();
    if (!twin) {
      fail("The route node store is full.");
      return;
    }
    ++splits;
    // The offset of 2 units in both directions gives the twin a position of its own, apart from
    // the crossing.
    twin->X = MapUnit(int64_t(node->X) + 2);
    twin->Y = MapUnit(int64_t(node->Y) + 2);
    twin->Split = 1;
    node->FirstEdge = nullptr;
    for (TRouteEdge* e : edges) {
      const int32_t base = BaseRoadClass(e->ClassCode & 0x7F);
      // Interstates and ramps stay on the old node and the other roads move to the twin. No edge
      // joins the two, so a route can no longer turn from one to the other at this point.
      if (base == RcInterstate || base == RcRamp) {
        e->Next = node->FirstEdge;
        node->FirstEdge = e;
      } else {
        e->Next = twin->FirstEdge;
        twin->FirstEdge = e;
        TRouteNode* far = e->Target;
        // The far end still points to the old node. Its edge must be replaced by one to the twin,
        // or a route could still arrive on the interstate from the crossing road.
        RemoveEdgeTo(far, node);
        if (!AddEdgeTo(e->Length, e->ClassCode, e->NameIndex, far, twin)) return;
      }
    }
  }
  // More than 10 splits in a run are noted as an error, but the graph stays usable and failure is
  // not set.
  if (splits > 10) noteError();
}

}  // namespace mapsearch
