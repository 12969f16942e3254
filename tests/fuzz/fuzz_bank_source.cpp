// The source PDF of the bank signature confirmation: any bytes, appended to
// by both ways. A way that succeeds must keep every page of the source, add
// exactly its one text page, write a root that counts its pages and no
// placeholder key of qpdf.
#include <cstddef>
#include <cstdint>

#include "fuzz_support.hpp"
#include "pdf/signature_append.hpp"
#include "platform/file_io.hpp"

using namespace kavelo;

namespace {

BankSignatureForm one_page_form(const std::filesystem::path& source) {
    BankSignatureForm form;
    form.pdf_path = source.string();
    form.page_width = 595.28f;
    form.page_height = 841.89f;
    SignatureItem item;
    item.x = 70;
    item.y = 700;
    item.text = "Unterschrift";
    item.font = "Helvetica";
    item.size = 12;
    item.width = 100;
    item.underline = true;
    form.pages.push_back({{item}});
    return form;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto folder = fuzz::scratch_folder();
    const auto source = folder / "source.pdf";
    const auto output = folder / "appended.pdf";
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    fuzz::write_file(source, bytes);
    const auto expected = fuzz::clear_page_count(source);
    const auto form = one_page_form(source);

    using Way = Result<pdf::PageLosses> (*)(const BankSignatureForm&, const std::filesystem::path&, const std::string&,
                           const std::filesystem::path&);
    const std::pair<const char*, Way> ways[] = {{"rewrite", &append_by_rewrite},
                                                {"incremental update", &append_by_incremental_update}};
    for (const auto& [name, way] : ways) {
        std::filesystem::remove(output);
        if (!way(form, source, bytes, output)) continue;
        const std::size_t written = fuzz::written_page_count(output);
        if (expected) fuzz::expect_pages(name, written, *expected + 1);
        if (written < 1) std::abort();
        fuzz::expect_counted_root(name, output);
        // The update keeps the source's bytes in front; what it adds is its own.
        const std::string appended = fuzz::read_file(output);
        fuzz::expect_no_placeholder_keys(
            name, bytes, std::string_view(appended).substr(std::string_view(name) == "rewrite" ? 0 : bytes.size()));
    }
    return 0;
}
