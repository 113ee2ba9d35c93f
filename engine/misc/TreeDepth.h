#pragma once

namespace zq::misc {

// How many levels below its root a tree of the engine's objects may hold. Scripts build trees of any
// shape, and the engine walks them recursively (searches, copies, updates, destruction): trees kept
// within this depth keep every such walk well within the stack. An insertion that would go deeper is
// refused with a log line. Data files do not come near it: the XML reader stops at 64 levels.
constexpr int kMaxTreeDepth = 256;

} // namespace zq::misc
