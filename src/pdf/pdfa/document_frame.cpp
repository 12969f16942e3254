#include "pdf/pdfa/document_frame.hpp"

#include <array>
#include <exception>
#include <string>
#include <vector>

#include <qpdf/QPDF.hh>
#include <qpdf/QPDFPageDocumentHelper.hh>
#include <qpdf/QPDFWriter.hh>

namespace kavelo::pdf {

namespace {

// What a blank page of the frame keeps of its page.
constexpr std::array<const char*, 9> kept_page_keys = {"/Type",    "/Parent",  "/MediaBox", "/CropBox", "/BleedBox",
                                                        "/TrimBox", "/ArtBox", "/Rotate",   "/UserUnit"};

bool is_kept(const std::string& key) {
    for (const char* kept : kept_page_keys) {
        if (key == kept) return true;
    }
    return false;
}

}  // namespace

std::size_t document_frame_pages(QPDF& document) {
    const std::size_t pages = document.getAllPages().size();
    if (pages == 0) return 0;
    for (const std::string& key : document.getRoot().getKeys()) {
        if (key != "/Type" && key != "/Pages") return pages;
    }
    return document.getTrailer().getKey("/Info").isDictionary() ? 1 : 0;
}

Status write_document_frame(QPDF& document, std::size_t pages, const std::filesystem::path& output) {
    try {
        QPDFPageDocumentHelper helper(document);
        // Sizes and rotations that pages inherit from the page tree become
        // their own, and the tree holds none.
        helper.pushInheritedAttributesToPage();
        std::vector<QPDFObjectHandle> all = document.getAllPages();
        if (pages > all.size()) pages = all.size();
        QPDFObjectHandle root = document.getRoot().getKey("/Pages");
        if (!root.isDictionary() || !root.isIndirect() || !root.getKey("/Kids").isArray()) {
            return fail("der Seitenbaum fehlt");
        }
        QPDFObjectHandle kids = QPDFObjectHandle::newArray();
        for (std::size_t index = 0; index < pages; ++index) {
            QPDFObjectHandle page = all[index];
            for (const std::string& key : page.getKeys()) {
                if (!is_kept(key)) page.removeKey(key);
            }
            page.replaceKey("/Resources", QPDFObjectHandle::newDictionary());
            page.replaceKey("/Parent", root);
            kids.appendItem(page);
        }
        // One flat tree: the nodes between the root and the pages, and the
        // pages left out, are no longer reachable and are not written.
        root.replaceKey("/Kids", kids);
        root.replaceKey("/Count", QPDFObjectHandle::newInteger(static_cast<long long>(pages)));
        root.removeKey("/Parent");
        document.updateAllPagesCache();

        QPDFWriter writer(document, output.c_str());
        writer.setStreamDataMode(qpdf_s_preserve);
        writer.setDecodeLevel(qpdf_dl_none);
        writer.setObjectStreamMode(qpdf_o_disable);
        writer.setPreserveEncryption(false);
        writer.write();
        return {};
    } catch (const std::exception& error) {
        return fail(error.what());
    }
}

}  // namespace kavelo::pdf
