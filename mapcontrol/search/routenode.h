#pragma once
// The route node store: the vertices of the road graph, numbered from 1 in the order they are
// made, in blocks of 1024 that are kept and reused from one graph to the next, and an index by
// exact position so that two roads that share a vertex meet at one node. One store per process,
// rebuilt for every route calculation.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "mapcontrol/engine/real6.h"

namespace mapsearch {

using mapengine::MapUnit;

struct TRouteEdge;

// Search state of a node; kept apart from the key so that no key value is mistaken for a state.
enum class NodeState : uint8_t { Unreached = 0, Open = 1, Settled = 2 };

inline constexpr int64_t kUnreachedKey = -2147483647;

struct TRouteNode {
  // Unreached: kUnreachedKey; open: minus the estimated total cost; settled: the cost from the
  // search origin. 64 bits: a long route's cost never wraps.
  int64_t Key = 0;
  MapUnit X = 0, Y = 0;
  TRouteNode* Pred = nullptr;       // the node the search reached this one from
  TRouteEdge* PredEdge = nullptr;   // the edge of Pred's list the search relaxed to get here
  TRouteEdge* FirstEdge = nullptr;  // outgoing edges
  TRouteNode* Left = nullptr;       // position index links
  TRouteNode* Right = nullptr;
  int32_t Number = 0;               // 1-based
  uint32_t HeapSeq = 0;             // the open list's entry that is current for this node
  NodeState State = NodeState::Unreached;
  uint8_t Split = 0;                // the extra node the interstate split makes beside a junction
  uint8_t ArrivalClass = 0;         // base road class of the edge the search arrived by
};

class RouteNodeStore {
 public:
  static constexpr int32_t kBlockNodes = 1024;
  static constexpr int32_t kMaxBlocks = 4001;
  static constexpr int32_t kTickEvery = 512;

  // `maxNodes` caps the store (at most kMaxBlocks blocks); tests make it small.
  explicit RouteNodeStore(int32_t maxNodes = kMaxBlocks * kBlockNodes);
  ~RouteNodeStore();
  RouteNodeStore(const RouteNodeStore&) = delete;
  RouteNodeStore& operator=(const RouteNodeStore&) = delete;

  // A zeroed node with the next number, or nullptr when the store is full (Full() turns true
  // and nothing is written past the block table).
  TRouteNode* NewRouteNode();
  TRouteNode* RouteNodeAt(int32_t n) const {
    return blocks_[size_t((n - 1) / kBlockNodes)].get() + (n - 1) % kBlockNodes;
  }
  int32_t RouteNodeCount() const { return count_; }
  // The node at exactly (x, y), made when there is none; nullptr only when the store is full.
  TRouteNode* FindOrInsertNode(MapUnit x, MapUnit y);
  // The highest-numbered node within `tolerance` of (x, y) in both axes; nullptr when none.
  TRouteNode* FindNodeNear(MapUnit x, MapUnit y, int32_t tolerance) const;
  void SnapToNode(MapUnit& x, MapUnit& y, int32_t tolerance) const;
  void ClearNodeIndex();
  void ResetNodeStore();
  void FreeNodeBlocks();

  bool Full() const { return full_; }
  int32_t capacity() const { return maxNodes_; }
  // A new cap (at most kMaxBlocks blocks), taken from the next node on.
  void setCapacity(int32_t maxNodes);
  int64_t BytesAllocated() const { return bytes_; }
  int32_t DeepestSearch() const { return deepest_; }
  int32_t blocksAllocated() const;

  // The index scheme: splay trees in 65536 buckets (1, the default) or grid trees (0). It must not
  // change while a graph is built.
  uint8_t UseSplayTree = 1;
  // Called when node 1, 513, 1025, ... is handed out (the routing progress strip).
  std::function<void()> onTick;

 private:
  TRouteNode* splayFind(MapUnit x, MapUnit y);
  TRouteNode* gridFind(MapUnit x, MapUnit y);
  TRouteNode* makeNode(MapUnit x, MapUnit y);

  int32_t maxNodes_;
  std::vector<std::unique_ptr<TRouteNode[]>> blocks_;
  int32_t count_ = 0;
  int64_t bytes_ = 0;
  bool full_ = false;
  std::vector<TRouteNode*> buckets_;       // 256 x 256 splay roots
  std::vector<TRouteNode> gridRoots_;      // 32 x 32 sentinels
  int32_t deepest_ = 0;
};

// The store of the process.
RouteNodeStore& routeNodes();

}  // namespace mapsearch
