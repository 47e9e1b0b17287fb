#pragma once
// Node queries on a scene graph (normally the running scene): find nodes by
// image file, tag, name or path, read what a player could observe of them,
// and dump the whole tree.
//
// Nodes that are parts of another node (a button's image sprite, a menu
// item's normal and selected sprites, a render texture's sprite) are not
// listed on their own: their owner stands for them.
//
// Paths: segments separated by '/', walked from the root: a number is a
// child index in draw order (parts not counted), "#N" the first child with
// tag N, anything else the first child with that name. "" is the root.
//
// Dump: one node a line, two spaces of indent a level:
//   TYPE "FILE" tag=T z=Z pos=(X,Y) world=(X,Y) size=(W,H) scale=(SX,SY) rot=R opacity=O visible=0|1
// followed, where they apply, by name="NAME", text="TEXT" (labels),
// percent=P (progress timers) and tracks=T:ANIM,... (skeletons).
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Types.h"

namespace eng {
class Node;
}

namespace eng::host {

struct NodeInfo {
    Node* node = nullptr;     // valid while the scene graph holds it
    std::string type;         // Node::typeName
    std::string image;        // sprite image, button normal image, menu item normal image; "" otherwise
    std::string currentImage; // what shows now (a button's pressed or disabled image while it shows)
    std::string name;
    std::string path;         // index path from the root, e.g. "0/3/1"
    int tag = -1;
    int z = 0;
    Vec2 position;       // in the parent's space
    Vec2 world;          // the position point in design (world) space
    Vec2 worldCenter;    // the centre of the content rectangle in world space
    Rect worldBox;       // the content rectangle through the node-to-world transform
    Size size;           // content size
    float scaleX = 1, scaleY = 1;
    float rotation = 0;
    int opacity = 255;
    bool visible = true;           // the node's own flag
    bool effectiveVisible = true;  // it and every ancestor visible
    std::optional<std::string> text;  // labels
    std::optional<float> percent;     // progress timers
    std::vector<std::pair<int, std::string>> tracks;  // skeletons: track -> current animation
};

// What a node shows (null gives an empty info).
NodeInfo describe(Node* node);

// Every node of the tree under `root` (root included) whose image file,
// tag or name matches, in draw order.
std::vector<NodeInfo> findByImage(Node* root, const std::string& file);
std::vector<NodeInfo> findByTag(Node* root, int tag);
std::vector<NodeInfo> findByName(Node* root, const std::string& name);
// Every node, in draw order.
std::vector<NodeInfo> allNodes(Node* root);
// The node at a path, or nothing.
std::optional<NodeInfo> findByPath(Node* root, const std::string& path);

// One dump line (no indent, no newline).
std::string dumpLine(const NodeInfo& info);
// The tree under `root`, one line per node (each ending in '\n'), children
// in draw order under their parent; "" for a null root.
std::string dumpTree(Node* root);

// True when the node is a part of its parent (see above).
bool isPartNode(const Node* node);

}  // namespace eng::host
