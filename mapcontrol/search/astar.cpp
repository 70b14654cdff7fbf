#include "mapcontrol/search/astar.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>

#include "mapcontrol/engine/mapconfig.h"
#include "mapcontrol/search/routewindow.h"
#include "platform/core/clock.h"
#include "platform/core/files.h"
#include "platform/core/numbers.h"

namespace mapsearch {
namespace {

int64_t roundEven(double v) { return int64_t(std::nearbyint(v)); }

enum Kind { KInterstate, KRamp, KOther };
Kind kindOf(int32_t base) { return base == RcInterstate ? KInterstate : base == RcRamp ? KRamp : KOther; }

// BaseRoadClass without the call for the codes the graph mostly holds.
inline int32_t baseClass(uint8_t code) { return code <= 40 || code == RcRamp ? code : BaseRoadClass(code); }

}  // namespace

RouteSearch& routeSearch() {
  static RouteSearch s(roadGraph());
  return s;
}

double RouteSearch::TurnCosine(const TRouteNode* at, const TRouteNode* prev, const TRouteNode* next, bool longMode) {
  if (!prev) return 0;
  const double ax = double(at->X) - prev->X, ay = double(at->Y) - prev->Y;
  const double bx = double(next->X) - at->X, by = double(next->Y) - at->Y;
  if (longMode && std::fabs(ax) + std::fabs(ay) > 8000) return 1;
  const double la = std::sqrt(ax * ax + ay * ay), lb = std::sqrt(bx * bx + by * by);
  if (la == 0 || lb == 0) return 1;
  return (ax * bx + ay * by) / (la * lb);
}

namespace {
// a goes before b: a smaller estimate, or the same estimate inserted later.
inline bool before(const auto& a, const auto& b) { return a.f < b.f || (a.f == b.f && a.seq > b.seq); }
}  // namespace

void RouteSearch::push(TRouteNode* n) {
  n->HeapSeq = ++seq_;
  OpenEntry e{-n->Key, n->HeapSeq, n->Number};
  size_t i = heap_.size();
  heap_.push_back(e);
  while (i > 0) {
    const size_t parent = (i - 1) / 4;
    if (!before(e, heap_[parent])) break;
    heap_[i] = heap_[parent];
    i = parent;
  }
  heap_[i] = e;
}

TRouteNode* RouteSearch::popMin() {
  const RouteNodeStore& nodes = graph_.nodes();
  while (!heap_.empty()) {
    const OpenEntry top = heap_.front();
    const OpenEntry last = heap_.back();
    heap_.pop_back();
    const size_t size = heap_.size();
    if (size > 0) {
      size_t i = 0;
      for (;;) {
        const size_t first = 4 * i + 1;
        if (first >= size) break;
        size_t best = first;
        const size_t end = std::min(first + 4, size);
        for (size_t c = first + 1; c < end; ++c)
          if (before(heap_[c], heap_[best])) best = c;
        if (!before(heap_[best], last)) break;
        heap_[i] = heap_[best];
        i = best;
      }
      heap_[i] = last;
    }
    // An entry replaced by a cheaper one (or of a node settled since) is stale.
    TRouteNode* n = nodes.RouteNodeAt(top.number);
    if (n->State == NodeState::Open && n->HeapSeq == top.seq) {
      --live_;
      return n;
    }
  }
  return nullptr;
}

void RouteSearch::openDump() {
  dumpLines_ = routeSettings().DumpRouteSteps;
  if (!dumpFile) return;
  std::string path = dumpPath;
  if (path.empty()) {
    auto folder = platform::userFolder(platform::UserFolder::Cache, "Geodrel40");
    if (!folder) return;
    path = (*folder / "PATH.TXT").string();
  }
  // A scratch file in the user's own cache folder, never written through a link planted there.
  const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) return;
  dump_ = ::fdopen(fd, "w");
  if (!dump_) ::close(fd);
}

void RouteSearch::closeDump() {
  if (dump_) std::fclose(dump_);
  dump_ = nullptr;
}

void RouteSearch::dump(const std::string& line) {
  if (dump_ && dumpLines_) {
    std::fputs(line.c_str(), dump_);
    std::fputs("\r\n", dump_);
  }
}

void RouteSearch::AStarSearch(TRouteNode* origin, TRouteNode* goal) {
  RouteNodeStore& nodes = graph_.nodes();
  sameNode = false;
  origin_ = origin;
  goal_ = goal;
  if (nodes.RouteNodeCount() == 0 || !origin) return;
  const int64_t started = platform::Clock::nowMs();
  for (int32_t i = 1; i <= nodes.RouteNodeCount(); ++i) {
    TRouteNode* n = nodes.RouteNodeAt(i);
    n->Key = kUnreachedKey;
    n->Pred = nullptr;
    n->PredEdge = nullptr;
    n->State = NodeState::Unreached;
  }
  openDump();
  heap_.clear();
  heap_.reserve(size_t(nodes.RouteNodeCount()) / 4 + 16);
  live_ = 0;
  seq_ = 0;
  pops = 0;
  openHighWater = 0;
  origin->Key = 0;
  origin->State = NodeState::Settled;
  if (origin == goal) {
    // Start and finish at one node: a route of no length, not a failure.
    sameNode = true;
  } else {
    expandNode(origin, goal);
    int64_t smallestH = INT64_MAX;
    while (TRouteNode* n = popMin()) {
      const int64_t h = Heuristic(n, goal);
      n->Key = -n->Key - h;
      n->State = NodeState::Settled;
      if (++pops % 1024 == 0) {
        TickProgress("Nodes:");
        if (h < smallestH && D0 > 0) {
          smallestH = h;
          const int64_t pct = std::max<int64_t>(0, roundEven(100 - double(h) / D0));
          RouteStatus("Searching...", "Complete: " + std::to_string(pct) + "%");
        }
      }
      if (n == goal) break;
      expandNode(n, goal);
    }
  }
  closeDump();
  searchMs = platform::Clock::nowMs() - started;
}

int64_t RouteSearch::edgeCost(const TRouteNode* n, const TRouteEdge* e, const TRouteNode* m, const TRouteNode* goal,
                              double c) const {
  (void)m;
  const RouteSettings& s = routeSettings();
  const size_t k = e->ClassCode >= 1 && e->ClassCode <= 100 ? s.ClassIndexOf[e->ClassCode] : size_t(kRoadClasses);
  const int64_t speed = ClampSpeed(s.RoadSpeed[k]);
  const int64_t prio = s.RoadPriority[k];
  const int64_t L = e->Length;
  switch (s.RouteType) {
    case 0: {
      int64_t cost = roundEven(double(L) * (1 + 0.2 * double(6 - prio)));
      const double c2 = TurnCosine(n, n->Pred, goal ? goal : n, false);
      if (std::fabs(c2) < s.DotThreshold) cost = roundEven(double(cost) * (1 + 0.1 * (2 - c)));
      return cost;
    }
    case 1:
      return roundEven(double(L) * ((Vmax - double(speed)) / Vmax + 1));
    case 2:
      return roundEven((1 - c) * 10) + (L * 65) / (speed + 5);
    case 3:
      return roundEven((1 - c) * s.TurnFactor) + (L * 65) / std::max<int64_t>(1, speed + 10 * prio);
    default:
      return L;
  }
}

void RouteSearch::expandNode(TRouteNode* n, TRouteNode* goal) {
  const RouteSettings& s = routeSettings();
  const Kind v = kindOf(n->ArrivalClass);
  const bool needCosine = s.RouteType == 0 || s.RouteType == 2 || s.RouteType == 3;
  const bool logging = dump_ && dumpLines_;
  for (int pass = 1; pass <= 2; ++pass) {
    bool saw9Other = false, accepted = false, sawOther9 = false;
    double minAngle = 360, maxAngle = -360;
    if (logging)
      dump(platform::cformat("P:  %d,%d L:%d bPr:%lld", n->X, n->Y, int(n->ArrivalClass), (long long)n->Key));
    for (TRouteEdge* e = n->FirstEdge; e; e = e->Next) {
      TRouteNode* m = e->Target;
      if (m->State == NodeState::Settled || (e->ClassCode & kRejectedBit)) continue;
      const int32_t t = baseClass(e->ClassCode);
      const Kind k = kindOf(t);
      if ((v == KInterstate && k == KOther) || (v == KOther && k == KInterstate)) saw9Other = true;
      bool allowed = true;
      if (n->Pred && v != k && !(v != KInterstate && k != KInterstate)) {
        // Only transitions between an interstate and anything else look at the turn.
        const double a = NodeTurnAngle(n, n->Pred, m);
        if (v == KInterstate && k == KRamp) {
          allowed = a <= 80 && (a >= 0 || pass == 2);
        } else if (v == KRamp && k == KInterstate) {
          allowed = (a > 0 && a < 80) || pass == 2;
        } else if (v == KInterstate && k == KOther) {
          allowed = pass == 2;
        } else {  // other onto an interstate
          minAngle = std::min(minAngle, a);
          maxAngle = std::max(maxAngle, a);
          sawOther9 = true;
          allowed = pass == 2;
        }
      }
      if (!allowed) {
        if (logging) dump(platform::cformat("  C:%d,%d L:%d <Reject", m->X, m->Y, int(e->ClassCode)));
        continue;
      }
      const double c = needCosine ? TurnCosine(n, n->Pred, m, true) : 0;
      const int64_t cost = s.RouteType == 4 ? int64_t(e->Length) : edgeCost(n, e, m, goal, c);
      const int64_t h = Heuristic(m, goal);
      const int64_t f = n->Key + cost + h;
      if (logging)
        dump(platform::cformat("  C:%d,%d L:%d Ak:%lld Ec:%lld Pr:%lld", m->X, m->Y, int(e->ClassCode),
                               (long long)cost, (long long)h, (long long)f));
      if (m->State == NodeState::Unreached) {
        m->Key = -f;
        m->Pred = n;
        m->PredEdge = e;
        m->ArrivalClass = uint8_t(t);
        m->State = NodeState::Open;
        openHighWater = std::max(openHighWater, live_);
        ++live_;
        push(m);
      } else if (-f > m->Key) {
        if (logging) dump(platform::cformat(" Chg:%lld:%lld", (long long)-f, (long long)m->Key));
        m->Key = -f;
        m->Pred = n;
        m->PredEdge = e;
        m->ArrivalClass = uint8_t(t);
        push(m);
      }
      accepted = true;
    }
    if (pass == 2) break;
    if (!((saw9Other && !accepted) || (sawOther9 && std::fabs(maxAngle - minAngle) < 90))) break;
    if (logging) dump("*2nd");
  }
}

void RouteSearch::BuildRoutePath(TRouteNode* node) {
  path_.clear();
  if (graph_.nodes().RouteNodeCount() == 0 || !node) return;
  if (!node->Pred) {
    if (sameNode && node == origin_) path_.push_back({node, 0, 0, 0});
    return;
  }
  std::vector<RoutePathStep> reversed;
  uint8_t lastClass = 0;
  while (node->Pred) {
    // The edge the search relaxed, not merely the first one to the predecessor: with parallel
    // roads between two nodes the class, name and length are those of the road taken.
    const TRouteEdge* e = node->PredEdge;
    if (!e) {
      graph_.noteError();
      break;
    }
    reversed.push_back({node, e->ClassCode, e->NameIndex, e->Length});
    lastClass = e->ClassCode;
    node = node->Pred;
    if (reversed.size() > size_t(graph_.nodes().RouteNodeCount())) {  // a cycle: never loop forever
      graph_.noteError();
      break;
    }
  }
  path_.reserve(reversed.size() + 1);
  path_.push_back({node, lastClass, 0, 0});
  path_.insert(path_.end(), reversed.rbegin(), reversed.rend());
  graph_.counters().pathBytes = int64_t(path_.size() * sizeof(TRouteEdge));
}

}  // namespace mapsearch
