/*
 * Hands out graph nodes from blocks of memory and finds them again by exact position. A lookup
 * enters at FindOrInsertNode, walks one of two tree schemes, and makes a missing node through
 * makeNode and NewRouteNode, which number nodes as they are made. Index roots and child links are
 * plain pointers into the blocks, so ResetNodeStore clears the index before it frees the memory.
 */
#include "mapcontrol/search/routenode.h"

#include <algorithm>
#include <cstdlib>

namespace mapsearch {
namespace {

// Points ordered by x, then y, each compared as unsigned 32-bit values.
int comparePoints(MapUnit x, MapUnit y, const TRouteNode* n) {
  const uint32_t ax = uint32_t(x), bx = uint32_t(n->X);
  if (ax != bx) return ax < bx ? -1 : 1;
  const uint32_t ay = uint32_t(y), by = uint32_t(n->Y);
  if (ay != by) return ay < by ? -1 : 1;
  return 0;
}

// Takes bits 8 to 15 of each coordinate: x = 0x12345 and y = 0x678 give 35 * 256 + 6 = bucket
// 8966. Points 65536 units apart share a bucket, so the tree still has to compare whole
// coordinates.
size_t bucketOf(MapUnit x, MapUnit y) {
  return size_t(((uint32_t(x) >> 8) & 255u) * 256u + ((uint32_t(y) >> 8) & 255u));
}

// Top-down splay (Sleator and Tarjan): the node at the point, or the last node on its search
// path, becomes the root.
TRouteNode* splayTop(TRouteNode* t, MapUnit x, MapUnit y) {
  if (!t) return nullptr;
  TRouteNode header;
  TRouteNode* l = &header;  // largest node of the left assembly tree
  TRouteNode* r = &header;  // smallest node of the right assembly tree
  for (;;) {
    const int c = comparePoints(x, y, t);
    if (c < 0) {
      if (!t->Left) break;
      if (comparePoints(x, y, t->Left) < 0) {  // zig-zig: rotate right
        TRouteNode* k = t->Left;
        t->Left = k->Right;
        k->Right = t;
        t = k;
        if (!t->Left) break;
      }
      r->Left = t;  // link right
      r = t;
      t = t->Left;
    } else if (c > 0) {
      if (!t->Right) break;
      if (comparePoints(x, y, t->Right) > 0) {  // zig-zig: rotate left
        TRouteNode* k = t->Right;
        t->Right = k->Left;
        k->Left = t;
        t = k;
        if (!t->Right) break;
      }
      l->Right = t;  // link left
      l = t;
      t = t->Right;
    } else {
      break;
    }
  }
  // Assemble: the left tree's leftovers under the root's left, the right tree's under its right.
  l->Right = t->Left;
  r->Left = t->Right;
  // The links cross over: smaller nodes were hung on header.Right and larger ones on header.Left.
  // If nothing was linked left, l is still the header and holds t's own left child, which comes
  // back unchanged.
  t->Left = header.Right;
  t->Right = header.Left;
  return t;
}

}  // namespace

RouteNodeStore::RouteNodeStore(int32_t maxNodes)
    : maxNodes_(std::clamp(maxNodes, 0, kMaxBlocks * kBlockNodes)),
      blocks_(size_t(kMaxBlocks)),
      buckets_(size_t(65536), nullptr),
      gridRoots_(size_t(32 * 32)) {}

RouteNodeStore::~RouteNodeStore() = default;

void RouteNodeStore::setCapacity(int32_t maxNodes) { maxNodes_ = std::clamp(maxNodes, 0, kMaxBlocks * kBlockNodes); }

RouteNodeStore& routeNodes() {
  static RouteNodeStore s;
  return s;
}

int32_t RouteNodeStore::blocksAllocated() const {
  return int32_t(std::count_if(blocks_.begin(), blocks_.end(), [](const auto& b) { return b != nullptr; }));
}

TRouteNode* RouteNodeStore::NewRouteNode() {
  if (count_ >= maxNodes_) {
    full_ = true;
    return nullptr;
  }
  const int32_t n = count_ + 1;
  // Node 1024 is slot 1023 of block 0 and node 1025 is slot 0 of block 1. count_ moves on only
  // once the block exists, so a failed allocation uses up no number.
  auto& block = blocks_[size_t((n - 1) / kBlockNodes)];
  if (!block) {
    block.reset(new (std::nothrow) TRouteNode[size_t(kBlockNodes)]);
    if (!block) {
      full_ = true;
      return nullptr;
    }
    bytes_ += int64_t(sizeof(TRouteNode)) * kBlockNodes;
  }
  count_ = n;
  // Blocks outlive ClearNodeIndex, so the slot may hold an old node whose links must be wiped.
  TRouteNode* node = block.get() + (n - 1) % kBlockNodes;
  *node = TRouteNode{};
  node->Number = n;
  if (n % kTickEvery == 1 && onTick) onTick();
  return node;
}

TRouteNode* RouteNodeStore::makeNode(MapUnit x, MapUnit y) {
  TRouteNode* n = NewRouteNode();
  if (n) {
    n->X = x;
    n->Y = y;
  }
  return n;
}

TRouteNode* RouteNodeStore::splayFind(MapUnit x, MapUnit y) {
  TRouteNode*& root = buckets_[bucketOf(x, y)];
  TRouteNode* t = splayTop(root, x, y);
  // Store the new root even when the point is missing: splaying may have moved the old root down,
  // and keeping it would lose the nodes above it.
  root = t;
  if (t && comparePoints(x, y, t) == 0) return t;
  TRouteNode* n = makeNode(x, y);
  if (!n) return nullptr;
  if (t) {
    // t is now a neighbour of the point in key order. If the point is smaller, t's left subtree is
    // smaller still, so it moves under n and t becomes n's right child; the other case mirrors
    // this.
    if (comparePoints(x, y, t) < 0) {
      n->Left = t->Left;
      n->Right = t;
      t->Left = nullptr;
    } else {
      n->Right = t->Right;
      n->Left = t;
      t->Right = nullptr;
    }
  }
  root = n;
  return n;
}

TRouteNode* RouteNodeStore::gridFind(MapUnit x, MapUnit y) {
  TRouteNode* at = &gridRoots_[size_t(((uint32_t(x) >> 6) & 31u) * 32u + ((uint32_t(y) >> 6) & 31u))];
  // The sentinel is no node of the graph: (0, 0) goes to its right and gets a node of its own.
  bool sentinel = true;
  int32_t depth = 0;
  for (;;) {
    // The sentinel counts as one step, so the first node of a cell is made at depth 1 and found
    // again at depth 2.
    ++depth;
    int c;
    if (y != at->Y) c = y < at->Y ? -1 : 1;
    else if (x != at->X) c = x < at->X ? -1 : 1;
    else c = sentinel ? 1 : 0;
    if (c == 0) break;
    TRouteNode*& child = c < 0 ? at->Left : at->Right;
    if (!child) {
      TRouteNode* n = makeNode(x, y);
      if (!n) return nullptr;
      child = n;
      at = n;
      break;
    }
    at = child;
    sentinel = false;
  }
  deepest_ = std::max(deepest_, depth);
  return at;
}

TRouteNode* RouteNodeStore::FindOrInsertNode(MapUnit x, MapUnit y) {
  return UseSplayTree ? splayFind(x, y) : gridFind(x, y);
}

TRouteNode* RouteNodeStore::FindNodeNear(MapUnit x, MapUnit y, int32_t tolerance) const {
  for (int32_t n = count_; n >= 1; --n) {
    const TRouteNode* node = RouteNodeAt(n);
    if (std::llabs(int64_t(node->X) - x) <= tolerance && std::llabs(int64_t(node->Y) - y) <= tolerance)
      return const_cast<TRouteNode*>(node);
  }
  return nullptr;
}

void RouteNodeStore::SnapToNode(MapUnit& x, MapUnit& y, int32_t tolerance) const {
  if (const TRouteNode* n = FindNodeNear(x, y, tolerance)) {
    x = n->X;
    y = n->Y;
  }
}

void RouteNodeStore::ClearNodeIndex() {
  count_ = 0;
  deepest_ = 0;
  full_ = false;
  std::fill(buckets_.begin(), buckets_.end(), nullptr);
  for (TRouteNode& s : gridRoots_) s = TRouteNode{};
}

void RouteNodeStore::ResetNodeStore() {
  ClearNodeIndex();
  FreeNodeBlocks();
}

// Leaves count_ and the index roots alone, so clear the index first or lookups would follow freed
// nodes.
void RouteNodeStore::FreeNodeBlocks() {
  for (auto& b : blocks_) b.reset();
  bytes_ = 0;
}

}  // namespace mapsearch
