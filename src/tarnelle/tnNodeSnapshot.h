#pragma once
// What a set of scene nodes looked like at one moment, put back on demand: each node's place and
// scale, every display object under it (position, scale, alpha, visibility, pictures, texts and
// their colours), the text of native fields, and the order of the children of the containers that
// hold them. An element that keeps its built nodes from one life to the next restores them with
// it, so that it shows as if built afresh.
//
// Invariant: restore() touches only nodes that are still alive; the order of a container's
// children is put back as recorded, so nodes attached or detached since then go back too.
#include <memory>
#include <vector>

#include "zelvane/core/Value.h"

class tnSceneNode;

class tnNodeSnapshot {
public:
    tnNodeSnapshot();
    ~tnNodeSnapshot();
    tnNodeSnapshot(const tnNodeSnapshot&) = delete;
    tnNodeSnapshot& operator=(const tnNodeSnapshot&) = delete;

    /// Records `nodes` as they stand and, for each of `containers`, its children in their order.
    void take(const std::vector<tnSceneNode*>& nodes, const std::vector<tnSceneNode*>& containers);
    /// Puts everything recorded back.
    void restore() const;
    bool empty() const;
    void clear();

private:
    struct Looks;
    std::unique_ptr<Looks> looks_;
};
