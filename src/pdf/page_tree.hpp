// Walking a document's page tree on qpdf's object model, with the limits
// that keep a broken tree from hanging or crashing the program.
#pragma once

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "lib/result.hpp"
#include "pdf/page_loss.hpp"

namespace kavelo::pdf {

// The deepest page tree that is read; a deeper one is refused.
inline constexpr int max_page_tree_depth = 256;

// Whether the object is there: named by the document's cross-reference
// table, and (where a file is written) written too. A kid for which it is
// false is passed over.
using ObjectExists = std::function<bool(QPDFObjGen)>;

// A page tree node as the walk found it, the root included.
struct TreeNode {
    QPDFObjectHandle node;
    long long pages = 0;  // the pages below it that the walk took
    // Its Kids name something that is left out where the tree is written (a
    // kid passed over, or a node whose own Kids cannot be read), or a node
    // below it is such a node.
    bool pruned = false;
};

struct PageTreeWalk {
    // The pages in page order.
    std::vector<QPDFObjectHandle> pages;
    // Every node, each after the nodes below it; the root last.
    std::vector<TreeNode> nodes;
    // Nodes that exist but whose Kids are no array: no page of theirs can be
    // read, and they are left out of their parent's Kids.
    std::set<QPDFObjGen> left_out;
    // The kids passed over: direct values, references to objects that do
    // not exist, and the nodes of left_out.
    int passed_over = 0;
};

// The pages below the node in page order: the kids that are dictionaries
// and not themselves nodes (Type Pages, or a Kids array and a Type other
// than Page). A page keeps no Kids in a written file: readers would take it
// for a node. Kids that are direct objects, references to objects that do
// not exist, and nodes without a Kids array are passed over. A kid that
// exists but is not a dictionary (a damaged object that qpdf reads as null)
// is refused with a description naming the page, as are a node met twice
// (a cycle, or a node shared by two parents) and a tree deeper than
// max_page_tree_depth. The root is taken for a node whatever its Type.
Result<PageTreeWalk> walk_page_tree(QPDFObjectHandle root, const ObjectExists& exists);

// The root's shape and Count, the kids the walk passed over and the pages
// taken over, for judge_pages.
PageTreeSummary summarize_page_tree(QPDFObjectHandle root, const PageTreeWalk& walk, long long readable);

// The kids of a node that a written tree keeps: references to objects that
// exist and are not left out by the walk. Kids given as a reference to an
// array are followed.
std::vector<QPDFObjectHandle> kept_kids(QPDFObjectHandle node, const PageTreeWalk& walk, const ObjectExists& exists);

// The entries of a page's Contents array that are streams, when the array
// holds anything else (a null, a number, a reference to an object that is
// not a stream or is not written): such entries draw nothing and make the
// file invalid. A Contents that is neither a stream nor an array gives an
// empty list. None when the Contents need no change.
std::optional<std::vector<QPDFObjectHandle>> content_streams_only(QPDFObjectHandle page, const ObjectExists& exists);

// The four inheritable page attributes, in the order in which they are
// copied onto a page.
inline constexpr const char* inheritable_attributes[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

// The value of an attribute that the page lacks but an ancestor has: the
// Parent chain is followed through at most 64 ancestors; it ends without a
// value at an ancestor that is not a dictionary or has no Parent reference.
// None when the page has the attribute itself or no ancestor has it.
std::optional<QPDFObjectHandle> inherited_attribute(QPDFObjectHandle page, const std::string& key);

}  // namespace kavelo::pdf
