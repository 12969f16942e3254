/*
 * Walks a PDF's page tree, collects its pages in order and records what had to be passed over. The
 * walk keeps its own stack of frames instead of recursing, and fails on a repeated node, too many
 * levels or a damaged page object. Its result feeds the summary for judging page loss and the
 * filter for a node's kids. The walk and the filter need the same exists test, or the kids kept
 * would not match the pages counted.
 */
#include "pdf/page_tree.hpp"

#include <set>

namespace kavelo::pdf {

namespace {

// An explicit /Type decides before the keys do: /Page with a /Kids array is still a page, and
// /Pages without one is still a node.
bool is_node(QPDFObjectHandle dictionary) {
    auto type = dictionary.getKey("/Type");
    if (type.isNameAndEquals("/Page")) return false;
    if (type.isNameAndEquals("/Pages")) return true;
    // Any other Type: a Kids array makes it a node, as PDF readers take it.
    return dictionary.getKey("/Kids").isArray();
}

// One open node of the walk: next is the index of the kid to read, first_page the number of pages
// found before entering, and pruned tells that something below was left out.
struct Frame {
    QPDFObjectHandle node;
    QPDFObjectHandle kids;
    int next = 0;
    int count = 0;
    std::size_t first_page = 0;
    bool pruned = false;
};

std::string object_text(QPDFObjGen objgen) {
    return std::to_string(objgen.getObj()) + " " + std::to_string(objgen.getGen());
}

}  // namespace

Result<PageTreeWalk> walk_page_tree(QPDFObjectHandle root, const ObjectExists& exists) {
    PageTreeWalk walk;
    if (!root.isDictionary()) return walk;
    std::set<QPDFObjGen> nodes_seen;
    if (root.isIndirect()) nodes_seen.insert(root.getObjGen());
    std::vector<Frame> stack;
    auto enter = [&](QPDFObjectHandle node) {
        auto kids = node.getKey("/Kids");
        if (kids.isArray()) stack.push_back({node, kids, 0, kids.getArrayNItems(), walk.pages.size(), false});
    };
    enter(root);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.count) {
            // A node is recorded when its kids are done, so children come before parents. Entered
            // at 3 pages and left at 5, it counts 2.
            walk.nodes.push_back(
                {frame.node, static_cast<long long>(walk.pages.size() - frame.first_page), frame.pruned});
            // The mark travels up one level at a time, so it reaches the root in the end.
            if (frame.pruned && stack.size() > 1) stack[stack.size() - 2].pruned = true;
            stack.pop_back();
            continue;
        }
        auto kid = frame.kids.getArrayItem(frame.next++);
        if (!kid.isIndirect()) {
            // A direct value (null, a number, a dictionary) is no kid a
            // reader can follow: passed over, and left out where written.
            frame.pruned = true;
            ++walk.passed_over;
            continue;
        }
        if (!kid.isDictionary()) {
            // A reference to nothing is passed over, but an object that exists and is no
            // dictionary fails the walk.
            if (!exists(kid.getObjGen())) {
                frame.pruned = true;
                ++walk.passed_over;
                continue;
            }
            return fail("Seite " + std::to_string(walk.pages.size() + 1) + " (Objekt " + object_text(kid.getObjGen()) +
                        ") ist beschädigt und kann nicht gelesen werden");
        }
        if (!exists(kid.getObjGen())) {
            // A dictionary that the written file leaves out (an encryption
            // dictionary, say) is no page of it.
            frame.pruned = true;
            ++walk.passed_over;
            continue;
        }
        // A node met again, even where it would pass for a page, is a cycle.
        if (!is_node(kid) && !nodes_seen.count(kid.getObjGen())) {
            // Pages are not entered in nodes_seen, so a page listed twice is taken twice.
            walk.pages.push_back(kid);
            continue;
        }
        if (!nodes_seen.insert(kid.getObjGen()).second) {
            return fail("der Seitenbaum enthält einen Knoten mehrfach (Objekt " + std::to_string(kid.getObjectID()) +
                        ")");
        }
        if (!kid.getKey("/Kids").isArray()) {
            // A node whose pages cannot be listed.
            frame.pruned = true;
            ++walk.passed_over;
            // Remembered because kept_kids tests only references and would otherwise keep this
            // node.
            walk.left_out.insert(kid.getObjGen());
            continue;
        }
        // The root is level 1, since it is already on the stack when its kids are read.
        if (static_cast<int>(stack.size()) >= max_page_tree_depth) {
            return fail("der Seitenbaum ist tiefer als " + std::to_string(max_page_tree_depth) + " Ebenen");
        }
        // This may reallocate the stack, so frame must not be used afterwards.
        enter(kid);
    }
    return walk;
}

PageTreeSummary summarize_page_tree(QPDFObjectHandle root, const PageTreeWalk& walk, long long readable) {
    PageTreeSummary summary;
    summary.passed_over = walk.passed_over;
    summary.readable = readable;
    if (!root.isDictionary()) return summary;
    summary.has_kids = root.getKey("/Kids").isArray();
    auto count = root.getKey("/Count");
    // A negative or non-integer count stays unset, and judge_pages then adds up the pages read and
    // the kids passed over.
    if (count.isInteger() && count.getIntValue() >= 0) summary.count = count.getIntValue();
    return summary;
}

std::vector<QPDFObjectHandle> kept_kids(QPDFObjectHandle node, const PageTreeWalk& walk, const ObjectExists& exists) {
    std::vector<QPDFObjectHandle> kept;
    auto kids = node.getKey("/Kids");
    if (!kids.isArray()) return kept;
    for (auto kid : kids.aitems()) {
        if (kid.isIndirect() && exists(kid.getObjGen()) && !walk.left_out.count(kid.getObjGen())) kept.push_back(kid);
    }
    return kept;
}

// No value means that /Contents can stay as it is; a list is its replacement, and an empty list
// draws nothing.
std::optional<std::vector<QPDFObjectHandle>> content_streams_only(QPDFObjectHandle page, const ObjectExists& exists) {
    auto contents = page.getKey("/Contents");
    // Absent, or naming nothing: not written anyway.
    if (contents.isNull()) return std::nullopt;
    if (contents.isStream()) {
        if (contents.isIndirect() && exists(contents.getObjGen())) return std::nullopt;
        return std::vector<QPDFObjectHandle>{};
    }
    // Neither a stream nor a list of them: draws nothing.
    if (!contents.isArray()) return std::vector<QPDFObjectHandle>{};
    std::vector<QPDFObjectHandle> streams;
    bool left_out = false;
    for (auto entry : contents.aitems()) {
        if (entry.isIndirect() && exists(entry.getObjGen()) && entry.isStream()) {
            streams.push_back(entry);
        } else {
            // One bad entry is enough to replace the array: [stream, null, stream] gives the two
            // streams.
            left_out = true;
        }
    }
    if (!left_out) return std::nullopt;
    return streams;
}

std::optional<QPDFObjectHandle> inherited_attribute(QPDFObjectHandle page, const std::string& key) {
    if (!page.isDictionary() || page.hasKey(key)) return std::nullopt;
    auto current = page;
    // The nearest ancestor with the key wins; the limit ends the climb when /Parent links form a
    // loop.
    for (int examined = 0; examined < 64; ++examined) {
        auto parent = current.getKey("/Parent");
        if (!parent.isIndirect()) return std::nullopt;
        if (!parent.isDictionary()) return std::nullopt;
        if (parent.hasKey(key)) return parent.getKey(key);
        current = parent;
    }
    return std::nullopt;
}

}  // namespace kavelo::pdf
