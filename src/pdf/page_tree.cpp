#include "pdf/page_tree.hpp"

#include <set>

namespace kavelo::pdf {

namespace {

bool is_node(QPDFObjectHandle dictionary) {
    auto type = dictionary.getKey("/Type");
    if (type.isName()) return type.getName() == "/Pages";
    return dictionary.getKey("/Kids").isArray();
}

struct Frame {
    QPDFObjectHandle kids;
    int next = 0;
    int count = 0;
};

}  // namespace

Result<std::vector<QPDFObjectHandle>> collect_pages(QPDFObjectHandle root) {
    std::vector<QPDFObjectHandle> pages;
    if (!root.isDictionary()) return pages;
    std::set<QPDFObjGen> nodes_seen;
    if (root.isIndirect()) nodes_seen.insert(root.getObjGen());
    std::vector<Frame> stack;
    auto enter = [&](QPDFObjectHandle node) {
        auto kids = node.getKey("/Kids");
        if (kids.isArray()) stack.push_back({kids, 0, kids.getArrayNItems()});
    };
    enter(root);
    while (!stack.empty()) {
        Frame& frame = stack.back();
        if (frame.next >= frame.count) {
            stack.pop_back();
            continue;
        }
        auto kid = frame.kids.getArrayItem(frame.next++);
        if (!kid.isIndirect() || !kid.isDictionary()) continue;
        if (!is_node(kid)) {
            pages.push_back(kid);
            continue;
        }
        if (!nodes_seen.insert(kid.getObjGen()).second) {
            return fail("der Seitenbaum enthält einen Knoten mehrfach (Objekt " + std::to_string(kid.getObjectID()) +
                        ")");
        }
        if (static_cast<int>(stack.size()) >= max_page_tree_depth) {
            return fail("der Seitenbaum ist tiefer als " + std::to_string(max_page_tree_depth) + " Ebenen");
        }
        enter(kid);
    }
    return pages;
}

std::optional<QPDFObjectHandle> inherited_attribute(QPDFObjectHandle page, const std::string& key) {
    if (!page.isDictionary() || page.hasKey(key)) return std::nullopt;
    auto current = page;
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
