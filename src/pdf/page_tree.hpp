// Walking a document's page tree on qpdf's object model, with the limits
// that keep a broken tree from hanging or crashing the program.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include <qpdf/QPDFObjectHandle.hh>

#include "lib/result.hpp"

namespace kavelo::pdf {

// The deepest page tree that is read; a deeper one is refused.
inline constexpr int max_page_tree_depth = 256;

// The pages below the node in page order: the kids that are dictionaries
// and not themselves nodes (Type Pages, or no Type but a Kids array). Kids
// that are not indirect dictionaries are passed over. A node met twice (a
// cycle, or a node shared by two parents) or a tree deeper than
// max_page_tree_depth is refused with a description.
Result<std::vector<QPDFObjectHandle>> collect_pages(QPDFObjectHandle root);

// The four inheritable page attributes, in the order in which they are
// copied onto a page.
inline constexpr const char* inheritable_attributes[] = {"/Resources", "/MediaBox", "/CropBox", "/Rotate"};

// The value of an attribute that the page lacks but an ancestor has: the
// Parent chain is followed through at most 64 ancestors; it ends without a
// value at an ancestor that is not a dictionary or has no Parent reference.
// None when the page has the attribute itself or no ancestor has it.
std::optional<QPDFObjectHandle> inherited_attribute(QPDFObjectHandle page, const std::string& key);

}  // namespace kavelo::pdf
