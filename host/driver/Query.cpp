/*
 * Reads a scene graph without changing it and reports its nodes as NodeInfo records, index paths
 * or dump text. The searches share one route: collect walks the tree, has describe fill a record
 * for each node, adds the path and keeps what the predicate accepts. findByPath and the dump
 * descend on their own, but use the same filtered child list, so an index means the same child in
 * all of them. That list leaves out the nodes isPartNode claims for their parent.
 */
#include "host/driver/Query.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <functional>

#include "engine/Label.h"
#include "engine/Menu.h"
#include "engine/Node.h"
#include "engine/Particle.h"
#include "engine/ProgressTimer.h"
#include "engine/RenderTexture.h"
#include "engine/Skeleton.h"
#include "engine/Sprite.h"
#include "engine/Ui.h"
#include "host/driver/Trace.h"

namespace eng::host {
namespace {

// Skeleton tracks looked at for the current animations.
constexpr int kTracksProbed = 16;

// The children of a node that are listed on their own, in draw order.
std::vector<Node*> listedChildren(const Node* node) {
    std::vector<Node*> out;
    if (!node) return out;
    for (Node* c : node->getChildren())
        if (c && !isPartNode(c)) out.push_back(c);
    return out;
}

// Visits the listed nodes in draw order (negative z children before their
// parent), carrying the index path.
void walk(Node* node, const std::string& path, const std::function<void(Node*, const std::string&)>& fn) {
    // Indices count all listed children, whichever side of the parent they are drawn on. With
    // children at z -1, 0 and 2 under the root, the visits are "0", "", "1", "2". The first loop
    // stops at the first child with z of 0 or more, so it relies on getChildren being sorted by z.
    if (!node) return;
    std::vector<Node*> kids = listedChildren(node);
    std::vector<std::string> paths;
    paths.reserve(kids.size());
    for (std::size_t i = 0; i < kids.size(); ++i)
        paths.push_back(path.empty() ? std::to_string(i) : path + "/" + std::to_string(i));
    std::size_t i = 0;
    for (; i < kids.size() && kids[i]->getLocalZOrder() < 0; ++i) walk(kids[i], paths[i], fn);
    fn(node, path);
    for (; i < kids.size(); ++i) walk(kids[i], paths[i], fn);
}

std::vector<NodeInfo> collect(Node* root, const std::function<bool(const NodeInfo&)>& keep) {
    std::vector<NodeInfo> out;
    walk(root, "", [&](Node* n, const std::string& path) {
        NodeInfo info = describe(n);
        info.path = path;
        if (keep(info)) out.push_back(std::move(info));
    });
    return out;
}

std::string pair(float a, float b) { return "(" + formatNumber(a) + "," + formatNumber(b) + ")"; }

void dumpInto(Node* node, const std::string& path, int depth, std::string& out) {
    // The parent's line comes before all its children, even those with negative z, so the line
    // order can differ from that of walk while the indices agree.
    NodeInfo info = describe(node);
    info.path = path;
    out.append(static_cast<std::size_t>(depth) * 2, ' ');
    out += dumpLine(info);
    out += '\n';
    std::vector<Node*> kids = listedChildren(node);
    for (std::size_t i = 0; i < kids.size(); ++i)
        dumpInto(kids[i], path.empty() ? std::to_string(i) : path + "/" + std::to_string(i), depth + 1, out);
}

bool parseIndex(const std::string& s, std::size_t& out) {
    // Nine digits at most keep stoul from overflowing and throwing. Leading zeros are fine: 007 is
    // index 7.
    if (s.empty() || s.size() > 9) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    out = static_cast<std::size_t>(std::stoul(s));
    return true;
}

bool parseTag(const std::string& s, int& out) {
    if (s.empty()) return false;
    errno = 0;
    char* end = nullptr;
    long v = std::strtol(s.c_str(), &end, 10);
    // The INT bounds matter where long is wider than int. Trailing text, as in 3a, is refused,
    // while a minus sign is accepted.
    if (errno != 0 || !end || *end != '\0' || v < INT_MIN || v > INT_MAX) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace

bool isPartNode(const Node* node) {
    if (!node) return false;
    const Node* parent = node->getParent();
    if (!parent) return false;
    // Just the image sprite belongs to the button; its other children, such as a label, are still
    // listed.
    if (auto* b = dynamic_cast<const ui::Button*>(parent)) return b->getImageSprite() == node;
    if (auto* rt = dynamic_cast<const RenderTexture*>(parent)) return rt->getSprite() == node;
    if (auto* item = dynamic_cast<const MenuItemImage*>(parent)) {
        if (item->getNormalSprite() == node) return true;
        // The selected sprite is the other sprite the item made for itself:
        // it follows the normal one among the item's first two children.
        const auto& kids = parent->getChildren();
        // With the normal sprite at index 0 and another Sprite at index 1, both count as parts. A
        // Sprite at index 2 is listed, unless it is the normal sprite matched above.
        for (std::size_t i = 0; i < kids.size() && i < 2; ++i)
            if (kids[i] == node && dynamic_cast<const Sprite*>(node)) return true;
    }
    return false;
}

NodeInfo describe(Node* node) {
    NodeInfo info;
    if (!node) return info;
    info.node = node;
    info.type = node->typeName();
    info.name = node->getName();
    info.tag = node->getTag();
    info.z = node->getLocalZOrder();
    info.position = node->getPosition();
    info.size = node->getContentSize();
    info.scaleX = node->getScaleX();
    info.scaleY = node->getScaleY();
    info.rotation = node->getRotation();
    info.opacity = node->getOpacity();
    info.visible = node->isVisible();
    for (const Node* n = node; n; n = n->getParent())
        if (!n->isVisible()) {
            info.effectiveVisible = false;
            break;
        }
    const Node* parent = node->getParent();
    // A position is given in the parent's space, so the parent's transform applies, not the node's
    // own. Without a parent it already is the world position.
    info.world = parent ? parent->convertToWorldSpace(node->getPosition()) : node->getPosition();
    const AffineTransform toWorld = node->getNodeToWorldTransform();
    info.worldBox = toWorld.applyRect(Rect(0, 0, info.size.width, info.size.height));
    // The middle is taken in the node's own space and then transformed: a 100 by 40 node maps the
    // point (50,20).
    info.worldCenter = toWorld.apply(Vec2(info.size.width / 2, info.size.height / 2));

    // The first cast that succeeds decides, so a type deriving from another must be tested before
    // its base. A node that matches none keeps an empty image and no text, percent or tracks.
    if (auto* s = dynamic_cast<Sprite*>(node)) {
        info.image = info.currentImage = s->getImageFile();
    } else if (auto* b = dynamic_cast<ui::Button*>(node)) {
        // These two can differ while the button shows another state. findByImage compares the
        // normal file, so it finds the button in every state.
        info.image = b->getNormalFile();
        info.currentImage = b->getCurrentFile();
    } else if (auto* m = dynamic_cast<MenuItemImage*>(node)) {
        info.image = info.currentImage = m->getNormalImage();
    } else if (auto* p = dynamic_cast<ProgressTimer*>(node)) {
        if (p->getSprite()) info.image = info.currentImage = p->getSprite()->getImageFile();
        info.percent = p->getPercentage();
    } else if (auto* l = dynamic_cast<Label*>(node)) {
        info.text = l->getString();
    } else if (auto* k = dynamic_cast<SkeletonAnimation*>(node)) {
        info.image = info.currentImage = k->getJsonFile();
        // Empty tracks are skipped, so each entry carries its own track number: animations on
        // tracks 0 and 3 give two entries, 0 and 3. Tracks from 16 up are not reported.
        for (int t = 0; t < kTracksProbed; ++t)
            if (TrackEntry* e = k->getCurrent(t)) info.tracks.emplace_back(t, e->animation);
    } else if (auto* q = dynamic_cast<ParticleSystemQuad*>(node)) {
        info.image = info.currentImage = q->getFile();
    }
    return info;
}

std::vector<NodeInfo> findByImage(Node* root, const std::string& file) {
    // An empty file name matches nothing; otherwise it would return every node without an image.
    return collect(root, [&](const NodeInfo& i) { return !file.empty() && i.image == file; });
}

std::vector<NodeInfo> findByTag(Node* root, int tag) {
    return collect(root, [&](const NodeInfo& i) { return i.tag == tag; });
}

std::vector<NodeInfo> findByName(Node* root, const std::string& name) {
    return collect(root, [&](const NodeInfo& i) { return !name.empty() && i.name == name; });
}

std::vector<NodeInfo> allNodes(Node* root) {
    return collect(root, [](const NodeInfo&) { return true; });
}

std::optional<NodeInfo> findByPath(Node* root, const std::string& path) {
    if (!root) return std::nullopt;
    Node* node = root;
    std::string indexPath;
    std::size_t pos = 0;
    // The <= lets a trailing slash produce one last empty segment, so "0/" finds nothing instead
    // of passing for "0". An empty path skips the loop and yields the root.
    while (pos <= path.size() && !path.empty()) {
        std::size_t slash = path.find('/', pos);
        std::string seg = path.substr(pos, slash == std::string::npos ? std::string::npos : slash - pos);
        std::vector<Node*> kids = listedChildren(node);
        Node* next = nullptr;
        std::size_t at = 0;
        std::size_t index = 0;
        int tag = 0;
        // A segment of one to nine digits is an index and nothing else: if it is out of range, no
        // name is tried. A malformed tag such as #3a does fall through to the name search.
        if (parseIndex(seg, index)) {
            if (index < kids.size()) {
                next = kids[index];
                at = index;
            }
        } else if (seg.size() > 1 && seg[0] == '#' && parseTag(seg.substr(1), tag)) {
            for (std::size_t i = 0; i < kids.size() && !next; ++i)
                if (kids[i]->getTag() == tag) {
                    next = kids[i];
                    at = i;
                }
        } else if (!seg.empty()) {
            for (std::size_t i = 0; i < kids.size() && !next; ++i)
                if (kids[i]->getName() == seg) {
                    next = kids[i];
                    at = i;
                }
        }
        if (!next) return std::nullopt;
        node = next;
        // Tags and names are rewritten as indices. If tag 7 is on the second child and title is
        // that node's first child, "#7/title" becomes "1/0", the form the other searches return.
        indexPath += (indexPath.empty() ? "" : "/") + std::to_string(at);
        if (slash == std::string::npos) break;
        pos = slash + 1;
    }
    NodeInfo info = describe(node);
    info.path = indexPath;
    return info;
}

std::string dumpLine(const NodeInfo& info) {
    std::string s = info.type + " " + quoted(info.image) + " tag=" + std::to_string(info.tag) +
                    " z=" + std::to_string(info.z) + " pos=" + pair(info.position.x, info.position.y) +
                    " world=" + pair(info.world.x, info.world.y) + " size=" +
                    pair(info.size.width, info.size.height) + " scale=" + pair(info.scaleX, info.scaleY) +
                    " rot=" + formatNumber(info.rotation) + " opacity=" + std::to_string(info.opacity) +
                    " visible=" + (info.visible ? "1" : "0");
    // An empty name is left out, but a label with empty text still prints its text field, because
    // the optional is set.
    if (!info.name.empty()) s += " name=" + quoted(info.name);
    if (info.text) s += " text=" + quoted(*info.text);
    if (info.percent) s += " percent=" + formatNumber(*info.percent);
    if (!info.tracks.empty()) {
        s += " tracks=";
        for (std::size_t i = 0; i < info.tracks.size(); ++i) {
            if (i) s += ',';
            s += std::to_string(info.tracks[i].first) + ":" + info.tracks[i].second;
        }
    }
    return s;
}

std::string dumpTree(Node* root) {
    std::string out;
    if (root) dumpInto(root, "", 0, out);
    return out;
}

}  // namespace eng::host
