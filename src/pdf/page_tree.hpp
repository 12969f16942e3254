// Walking a document's page tree on qpdf's object model, with the limits
// that keep a broken tree from hanging or crashing the program.
#pragma once

#include <functional>
#include <optional>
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

// A page tree node whose Kids name objects that do not exist or hold direct
// values, or one above it: what its Kids and Count must become so that it
// lists only what is there.
struct PrunedNode {
    QPDFObjectHandle node;
    int pages = 0;  // the pages below it
};

struct PageTreeWalk {
    // The pages in page order.
    std::vector<QPDFObjectHandle> pages;
    // Nodes with Kids that name no object or hold direct values, and their
    // ancestors.
    std::vector<PrunedNode> pruned;
    // The kids passed over: direct values and references to objects that
    // do not exist.
    int passed_over = 0;
};

// The pages below the node in page order: the kids that are dictionaries
// and not themselves nodes (Type Pages, or a Kids array and a Type other
// than Page). A page keeps no Kids in a written file: readers would take it
// for a node. Kids
// that are direct objects, and references to objects that do not exist, are
// passed over. A kid that exists but is not a dictionary (a damaged object
// that qpdf reads as null) is refused with a description naming the page,
// as are a node met twice (a cycle, or a node shared by two parents) and a
// tree deeper than max_page_tree_depth.
Result<PageTreeWalk> walk_page_tree(QPDFObjectHandle root, const ObjectExists& exists);

// The root's shape and Count, the kids the walk passed over and the pages
// taken over, for judge_pages.
PageTreeSummary summarize_page_tree(QPDFObjectHandle root, const PageTreeWalk& walk, long long readable);

// The kids of a node that are references to objects that exist; direct
// values and references to nothing are left out. Kids given as a reference
// to an array are followed.
std::vector<QPDFObjectHandle> existing_kids(QPDFObjectHandle node, const ObjectExists& exists);

// The four inheritable page attributes, in the order in which they are
// copied onto a page.
inline constexpr const char* inheritable_attributes[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

// The value of an attribute that the page lacks but an ancestor has: the
// Parent chain is followed through at most 64 ancestors; it ends without a
// value at an ancestor that is not a dictionary or has no Parent reference.
// None when the page has the attribute itself or no ancestor has it.
std::optional<QPDFObjectHandle> inherited_attribute(QPDFObjectHandle page, const std::string& key);

}  // namespace kavelo::pdf
